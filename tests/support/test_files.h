#pragma once
// Files and commands for tests: whole-file reads and writes, and running a tool.
#include <filesystem>
#include <set>
#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// Writes the bytes, making the parent folders first.
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);
// Runs a shell command line; its standard output, and its exit status in *code.
std::string RunCommand(const std::string& command, int* code);
// The names of the files in folder, each as "folder/name"; empty when it cannot be read.
std::set<std::string> FileNamesIn(const std::string& folder);
