#include "cli/help_format.h"

#include <CLI/CLI.hpp>

namespace {

// Options and their values in the left column, the sentence on the right; the
// sentence wraps so that lines fit 80 columns.
constexpr std::size_t names_width = 28;
constexpr std::size_t line_width = 79;

// The parser appends its validators' wording to a type name after a ':'.
std::string value_name(const CLI::Option* option)
{
    const std::string full = option->get_type_name();
    // "TEXT:FILE" gives "TEXT"; with no colon, find returns npos and substr keeps the whole name.
    return full.substr(0, full.find(':'));
}

// Breaks at spaces into lines of at most `width`, joined by '\n' (the
// parser's help indents every line after the first).
std::string wrap(const std::string& text, std::size_t width)
{
    std::string out;
    std::size_t line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. At width 10, "Show this" fills 9, so "help" would
        // need 14 and starts a new line. A word longer than the width is never split: with line at
        // 0 it is placed as it is.
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            line++;
        }
        out += word;
        line += word.size();
        start = end + 1;
    }
    return out;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter()
    {
        column_width(names_width);
        label("SUBCOMMAND", "COMMAND");
    }

    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        if (positional)
            return option->get_name(true, false);
        std::string names = option->get_name(false, true);
        // Resuming at comma + 2 steps past the ", " just written; otherwise the same comma would
        // be found forever. "-h,--help" becomes "-h, --help".
        for (std::size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
            names.replace(comma, 1, ", ");
        return names;
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        // Text set explicitly on the option wins over its type name.
        if (!option->get_option_text().empty())
            return " " + option->get_option_text();
        // A type size of 0 marks a flag, which takes no value to name.
        if (option->get_type_size() == 0)
            return {};
        const std::string value = value_name(option);
        return value.empty() ? std::string() : " " + value;
    }

    std::string make_option_desc(const CLI::Option* option) const override
    {
        return wrap(option_help_text(option->get_description(), option->get_default_str()), line_width - names_width);
    }

    // The parser leaves two blank lines between groups of options.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        // The search resumes at the same position because one erase may not be enough: four
        // newlines become three, match again, and end as two.
        for (std::size_t at = text.find("\n\n\n"); at != std::string::npos; at = text.find("\n\n\n", at))
            text.erase(at, 1);
        return text;
    }

    std::string make_subcommand(const CLI::App* command) const override
    {
        // Built here rather than by the base class so that the description is wrapped to the
        // right-hand column, 79 - 28 = 51 characters.
        std::stringstream out;
        CLI::detail::format_help(out, command->get_display_name(true),
            wrap(command->get_description(), line_width - names_width), names_width);
        return out.str();
    }

    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override
    {
        std::string text = CLI::Formatter::make_subcommands(app, mode);
        const std::string parser_heading = "\nSubcommands:\n";
        // Only a heading at the very start is replaced, so the same words inside a description
        // stay untouched.
        if (text.compare(0, parser_heading.size(), parser_heading) == 0)
            text.replace(0, parser_heading.size(), "\nCommands:\n");
        return text;
    }
};

} // namespace

void use_help_format(CLI::App& program)
{
    program.formatter(std::make_shared<HelpFormatter>());
    program.set_help_flag("-h,--help", "Show this help and exit");
}

std::string option_help_text(const std::string& description, const std::string& default_text)
{
    if (default_text.empty())
        return description;
    return description + " (default: " + default_text + ")";
}
