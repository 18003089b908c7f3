#pragma once
// The programs' texts are 8-bit Windows-1252 bytes; Qt shows Unicode. Converted only at the
// window's edge.
#include <QString>
#include <string>

namespace platform {

QString FromCodePage(const std::string& bytes);
// Characters outside the code page become "?".
std::string ToCodePage(const QString& text);

} // namespace platform
