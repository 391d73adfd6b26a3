#include "core/errors/Exceptions.h"

// Out-of-line destructors anchor the vtables (and type_info) in the core library, so that
// both halves of the program agree on one class identity across the shared-library border.
Exception::~Exception() = default;
EConvertError::~EConvertError() = default;
EIniFileException::~EIniFileException() = default;
EAbort::~EAbort() = default;
