/// A failure that knows which result code the host is to see.
#pragma once

#include "zelvo/zelvo.h"

#include <stdexcept>

class ZelvoException : public std::runtime_error {
public:
    explicit ZelvoException(ZelvoErrorCode code) : std::runtime_error(""), code_(code) {}

    ZelvoErrorCode getErrorCode() const { return code_; }

    /// The code's text.
    const char* what() const noexcept override;

private:
    ZelvoErrorCode code_;
};
