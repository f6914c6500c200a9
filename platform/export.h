#pragma once
// Everything the platform library offers is visible to the program and to every module.
#define PLAT_API __attribute__((visibility("default")))
