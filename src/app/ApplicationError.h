// The text of the plain "Application Error" box for an error that escaped check mode.
#pragma once

#include <exception>
#include <string>

// Class, the module holding the throw with the offset within it, and message of the exception
// being handled.
std::string ApplicationErrorText(const std::exception& e);
