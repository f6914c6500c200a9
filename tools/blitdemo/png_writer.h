#pragma once
// Writes an XRGB image as an 8-bit RGB PNG, through a temporary file renamed over the target.
#include <string>

#include "engine/interfaces/bg.h"

bool WriteImagePng(IKBg* image, const std::string& path);
