#pragma once
#include <QString>
#include <QVariant>
bool FileExists(const QString& path);
QString GetFileExtension(const QString& path);
