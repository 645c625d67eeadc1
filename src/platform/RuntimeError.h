#pragma once

#include <QString>
#include <exception>
#include <string>

// The one error type raised by this program's own classes and by the host
// layer: a platform-style error number, a description and the raising source.
class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description, QString source = QString())
        : number_(number), description_(std::move(description)), source_(std::move(source)),
          what_(description_.toStdString()) {}

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    QString source_;
    std::string what_;
};

// Error numbers the callers react to.
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
}
