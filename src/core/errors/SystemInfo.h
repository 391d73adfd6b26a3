// The system lines of the exception report: program, operating system, processor and display.
#pragma once

#include <string>
#include <string_view>

// "Program  : <product name> <version>"
std::string ProgramLine(std::string_view productName, std::string_view version);

// "System   : <name> <machine>, Version: <major>.<minor>, Build: <patch in hex>, "<release> <version>""
// from the kernel's release text ("6.1.0-18-amd64") and version text.
std::string SystemLine(std::string_view osName, std::string_view machine, std::string_view release,
                       std::string_view version);
// The same for the running system (uname; osName as the desktop names the distribution).
std::string SystemLine(std::string_view osName);

// "Processor: <vendor>, <model>, <MHz> MHz MMX" from the text of /proc/cpuinfo (first processor).
// Without MMX the line ends in "MHz " with its blank; " [FDIV Bug]" follows for a flawed divider.
std::string ProcessorLine(std::string_view cpuinfo, bool fdivBug);
std::string ProcessorLine();

// "Display  : <w>x<h> pixels, <bpp> bpp"
std::string DisplayLine(int width, int height, int bitsPerPixel);
