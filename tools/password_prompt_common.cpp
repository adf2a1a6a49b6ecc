#include "tools/password_prompt_common.h"

#include <string>

bool ReadLineBytes(std::istream& in, QByteArray& line) {
    std::string text;
    if (!std::getline(in, text) && text.empty()) {
        return false;
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    line = QByteArray::fromStdString(text);
    return true;
}
