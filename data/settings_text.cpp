// settings_text TEMPLATE OUTPUT: writes TEMPLATE to OUTPUT with the parts
// that describe the saver's settings made from the module's table:
//   @SETTINGS_XML@         the settings description's controls
//   @SETTINGS_MAN@         the manual page's list of the settings
//   @SETTING_KEYS@         the keys, each followed by '=', for --set
//   @SETTING_OPTIONS@      the hack's options of the settings
//   @SETTING_VALUE_OPTIONS@ those of them that take a value, joined by " | "
// Run at build time, so that none of these files can say other than the
// module does.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "settings.h"

namespace {

std::string shortest(double value)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string xml_escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Dashes and backslashes as roff writes them.
std::string roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    return out;
}

std::string id_of(const SettingDescription& s) { return std::string(s.option).substr(2); }

// The stock frame-rate controls, in the form every hack's description has
// them; the delay's default is the saver's own tick.
std::string frame_rate_xml()
{
    return "  <number id=\"delay\" type=\"slider\" arg=\"--delay %\"\n"
           "          _label=\"Frame rate\" _low-label=\"Low\" _high-label=\"High\"\n"
           "          low=\"0\" high=\"100000\" default=\""
        + std::to_string(tick_usecs)
        + "\"\n"
          "          convert=\"invert\"/>\n\n"
          "  <boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>\n";
}

std::string settings_xml()
{
    std::string out;
    for (const SettingDescription& s : setting_descriptions) {
        if (s.kind == SettingKind::bool_value) {
            // Off is the default: the dialog passes the option only when ticked.
            out += "  <boolean id=\"" + id_of(s) + "\" _label=\"" + xml_escaped(s.label) + "\" arg-set=\"" + s.option
                + "\"/>\n\n";
            continue;
        }
        out += "  <number id=\"" + id_of(s) + "\" type=\"slider\" arg=\"" + s.option + " %\"\n";
        out += "          _label=\"" + xml_escaped(s.label) + "\" _low-label=\"" + xml_escaped(s.low_label)
            + "\" _high-label=\"" + xml_escaped(s.high_label) + "\"\n";
        out += "          low=\"" + shortest(s.low) + "\" high=\"" + shortest(s.high) + "\" default=\""
            + shortest(s.default_value) + "\"/>\n\n";
    }
    return out + frame_rate_xml();
}

std::string settings_man()
{
    std::string out;
    for (const SettingDescription& s : setting_descriptions) {
        out += ".TP\n.B " + roff(s.key) + "\n";
        std::string text = s.help;
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        if (s.kind == SettingKind::bool_value) {
            out += "When\n.BR true ,\n" + roff(s.help) + "; default\n.BR " + (s.default_value != 0 ? "true" : "false")
                + " .\n";
            continue;
        }
        out += roff(
                   text + ", " + shortest(s.low) + " to " + shortest(s.high) + "; default " + shortest(s.default_value))
            + ".\n";
        out += "The hack's option\n.BI " + roff(s.option) + " \" " + s.value_name + "\"\n";
        out += "sets it for one run.\n";
    }
    return out.substr(0, out.size() - 1);
}

std::string keys()
{
    std::string out;
    for (const SettingDescription& s : setting_descriptions)
        out += std::string(out.empty() ? "" : " ") + s.key + "=";
    return out;
}

std::string options(bool with_values_only)
{
    std::string out;
    for (const SettingDescription& s : setting_descriptions) {
        const bool flag = s.kind == SettingKind::bool_value;
        if (with_values_only && flag)
            continue;
        const std::string separator = with_values_only ? " | " : " ";
        out += (out.empty() ? "" : separator) + s.option;
        if (flag)
            out += separator + "--no-" + std::string(s.option).substr(2);
    }
    return out;
}

void replace_all(std::string& text, const std::string& marker, const std::string& by)
{
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: settings_text TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "settings_text: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    replace_all(text, "@SETTINGS_XML@\n", settings_xml());
    replace_all(text, "@SETTINGS_MAN@", settings_man());
    replace_all(text, "@SETTING_KEYS@", keys());
    replace_all(text, "@SETTING_VALUE_OPTIONS@", options(true));
    replace_all(text, "@SETTING_OPTIONS@", options(false));
    std::ofstream out(argv[2]);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "settings_text: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
