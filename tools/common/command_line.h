#pragma once
// The command-line conventions every tool keeps: "--help" (or "-h") as the only argument prints
// the usage on standard output and ends with status 0; a wrong command line prints one line on
// standard error naming the tool and ends with status 2.
#include <initializer_list>
#include <string>

namespace tool_cli {

constexpr int kWrongCommandLine = 2;

// The usage text: its first line is "usage: NAME ...", further lines may follow.
struct Usage {
  const char* name;
  const char* text;
};

// True when the command line asks for help; the usage is then printed on standard output.
bool AsksForHelp(const Usage& usage, int argc, char** argv);

// Prints "NAME: WHAT (NAME --help shows the usage)" on standard error; returns kWrongCommandLine.
int WrongCommandLine(const Usage& usage, const char* what = "wrong command line");

// An option of the form "--name VALUE" (value set) or the flag "--name" (value null). A repeated
// option keeps its last value.
struct Option {
  const char* name;
  std::string* value;
  bool* seen = nullptr;  // set when the option is given, if not null
};

// Reads the options from argv[first] on. False with *what naming the fault (an unknown option,
// a word that is no option, a missing value).
bool ReadOptions(int argc, char** argv, int first, std::initializer_list<Option> options, std::string* what);

}  // namespace tool_cli
