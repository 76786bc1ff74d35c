#pragma once

#include <string>

// Labels of menu items and buttons carry "&" before their mnemonic letter;
// "&&" stands for one "&" and a label ends at a tab (the rest is the key hint).
// Returns the text as shown, without the marks.
std::string StripMnemonic(const std::string& label);
