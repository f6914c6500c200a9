#pragma once
// `kivo-scenario show`: the project played in the real application (modules, window, sound)
// through the page presenter and the plain windows, printing the same transcript as `play` with
// one more line per page saying how it ended ("  end click", "auto", "skip", "request", "idle").
#include <cstdint>
#include <deque>
#include <string>

struct ShowOptions {
  std::string data;
  std::string label;   // empty: "00_01"
  bool autoPlay = false;
  std::string frames;  // empty: no pictures
};

// Runs the application; the exit status (0 played, 2 a wrong project, 3 no choice left).
// The menus take the choices in order (clicked through the platform); after them, a person
// chooses in a window, and a run without a window stops.
int RunShow(const ShowOptions& options, std::deque<std::int32_t> choices);
