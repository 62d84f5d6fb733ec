// The screen as it was at switch-off, written as SAVEBMP writes it.
#pragma once
#include <string>

bool WriteScreenshot(const std::string &path);
