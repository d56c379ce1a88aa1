#pragma once

#include <string>

namespace ko::client {

class TData;

/// The display rules of the data module's datasets: menu captions indented by level, yes/no
/// columns shown as "√", the wage method and bill states as words.
void applyDisplayRules(TData &data);

/// A menu caption as the menu list shows it: four blanks per level in front, cut to 50
/// characters.
std::string indentedMenuCaption(const std::string &caption, long long level);

} // namespace ko::client
