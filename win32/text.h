#pragma once
// The windows speak UTF-16; the panel and the settings layer speak UTF-8.

#include <string>
#include <string_view>

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
