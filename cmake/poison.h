// Force-included (-include) into every source outside platform/, the outside modules' library
// wrappers, tests and benchmarks: the raw operating-system calls do not compile there, so the
// boundary to platform/ is kept by the compiler. Use the platform/ functions instead (files.h,
// number_text.h, random.h, module_loader.h, process.h), or add a small one there.
#pragma once
#ifdef __cplusplus
// A poisoned name is an error wherever it appears after the pragma, system headers included, so
// every standard header that names one is read first.
#include <algorithm>  // std::random_shuffle calls std::rand
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>  // std::filesystem::rename
#include <string>  // the locale support names uselocale and newlocale
#include <stdlib.h>
#include <unistd.h>  // read in by <memory> and <mutex> (the atomic waits)

// Files: opened, replaced and removed only through platform/files.h.
#pragma GCC poison fopen freopen fdopen tmpfile tmpnam mkstemp creat unlink rename
// Programs and shells ("system" stays usable as a name: the scenario has a system database).
#pragma GCC poison popen pclose fork vfork execl execle execlp execv execve execvp execvpe
#pragma GCC poison posix_spawn posix_spawnp
// The process environment and its locale.
#pragma GCC poison getenv secure_getenv setenv unsetenv putenv setlocale newlocale uselocale duplocale
// Random numbers.
#pragma GCC poison rand srand rand_r
// Shared libraries: loaded only by platform/module_loader.h.
#pragma GCC poison dlopen dlmopen dlsym dlvsym dlclose
#endif
