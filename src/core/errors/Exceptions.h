// The program's error classes. Their names appear in error reports, so they keep the
// names users and support have always seen.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~Exception() override;
};

// A text that does not read as a date: "'%s' is not a valid date".
class EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// A write to a data file that did not reach the disk: "Unable to write to %s".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
    ~EIniFileException() override;
};

// Cancels an action without telling the user; the exception dialog drops it.
class EAbort : public Exception {
public:
    using Exception::Exception;
    ~EAbort() override;
};
