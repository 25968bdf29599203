#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// The one error that ends a job (label job, layout, sheet, tick) without a message.
// Thrown where the operation fails and caught at the job's edge.
class JobFailure : public std::runtime_error
{
public:
    explicit JobFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
