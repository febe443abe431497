// The engine's exceptions: a fixed English message, thrown by value, caught by reference.
// Subclasses add nothing; they exist to be caught by type.
#pragma once

#include "core/String.h"

class Exception
{
public:
    Exception(const String& message) : m_message(message) {}
    virtual ~Exception() {}

    const String& GetMessage() const { return m_message; }

private:
    String m_message; // owned copy
};

class RunTimeException : public Exception
{
public:
    RunTimeException(const String& message) : Exception(message) {}
};

class LogicException : public Exception
{
public:
    LogicException(const String& message) : Exception(message) {}
};

class DivideByZeroException : public RunTimeException
{
public:
    DivideByZeroException(const String& message) : RunTimeException(message) {}
};

class InvalidArgumentException : public LogicException
{
public:
    InvalidArgumentException(const String& message) : LogicException(message) {}
};

class OutOfRangeException : public LogicException
{
public:
    OutOfRangeException(const String& message) : LogicException(message) {}
};

class BadCallException : public LogicException
{
public:
    BadCallException(const String& message) : LogicException(message) {}
};

class OpenglException : public Exception
{
public:
    OpenglException(const String& message) : Exception(message) {}
};
