#pragma once
// The one conversion between the program's texts (8-bit strings, bytes as the file system
// and the files hold them) and Qt's strings. Valid UTF-8 reads as the characters it
// encodes; every byte that is not part of valid UTF-8 becomes a private-use character
// (U+F780 + byte - 0x80) and turns back into that byte, so a text survives the round trip
// through a window byte for byte, whatever it holds. The one price: a private-use
// character of that range typed by a user comes back as a single byte.

#include <QString>
#include <string>
#include <string_view>

QString BytesToQString(std::string_view bytes);
std::string QStringToBytes(const QString& text);
