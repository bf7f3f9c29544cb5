#pragma once

#include <memory>
#include <string>

namespace CLI {
class App;
class Formatter;
} // namespace CLI

// How every command's --help reads. Each option shows its names, the name of
// its value and one sentence, then its default:
//
//   --frames N          Frames to draw, 40 a second (default: 400)
//
// A command follows it by giving each option that takes a value a
// type_name() in capitals ("N", "FILE", "WxH"), a description that is a
// sentence without a full stop, and its default through capture_default_str()
// or default_str("in words") when there is one. Validators, exclusions and
// the parser's type names never show.

// Set on the program before its commands are added: they inherit it.
void use_help_format(CLI::App& program);

// The description of one option with its default, as the help shows it.
std::string option_help_text(const std::string& description, const std::string& default_text);
