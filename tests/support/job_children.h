#pragma once
// The children of a job, in order, for tests that look for what a screen put into the tree.
#include <vector>

#include "engine/interfaces/job.h"

inline std::vector<IKJob*> ChildJobs(IKJob* parent) {
  std::vector<IKJob*> jobs;
  if (!parent) return jobs;
  KivoJobEnum* it = parent->BeginChildren();
  while (IKJob* job = parent->NextChild(it)) jobs.push_back(job);
  parent->EndChildren(it);
  return jobs;
}

// The first child of type T (found by dynamic_cast), or null.
template <class T>
T* FirstChildOf(IKJob* parent) {
  for (IKJob* job : ChildJobs(parent))
    if (T* found = dynamic_cast<T*>(job)) return found;
  return nullptr;
}
