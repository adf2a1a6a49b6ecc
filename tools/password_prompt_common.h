#pragma once

#include <QByteArray>

#include <istream>

// One line of `in` without its ending; false when nothing at all could be read.
bool ReadLineBytes(std::istream& in, QByteArray& line);
