#pragma once

#include <QString>

#include <stdexcept>

// An error whose message the user reads in the error box of the default error handler.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// An error of the silent kind: it ends the action it interrupts and shows nothing.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "SilentAbort"; }
};
