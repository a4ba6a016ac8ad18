// The text family table: one row per function, in catalogue order. The implementations live
// in the text_*.cpp, bahttext.cpp and regex_*.cpp files (declared in text_family.hpp).
#include "text_family.hpp"

namespace tabulon::functions {
namespace {

using namespace text;

// TEXTJOIN: the delimiters and the items arrive whole, ignore_empty is lifted.
constexpr ParamKind kTextJoinKinds[] = {ParamKind::Array, ParamKind::Scalar, ParamKind::Array};
// TEXTBEFORE, TEXTAFTER: the delimiters and if_not_found arrive whole.
constexpr ParamKind kBeforeAfterKinds[] = {ParamKind::Scalar, ParamKind::Array,  ParamKind::Scalar,
                                           ParamKind::Scalar, ParamKind::Scalar, ParamKind::Array};
// TEXTSPLIT: both delimiter lists and pad_with arrive whole.
constexpr ParamKind kTextSplitKinds[] = {ParamKind::Scalar, ParamKind::Array,  ParamKind::Array,
                                         ParamKind::Scalar, ParamKind::Scalar, ParamKind::Array};

constexpr auto kText = FunctionCategory::Text;

// clang-format off
// name, param_kinds, signature, description, min_args, max_args, func, category, is_volatile
constexpr FunctionSpec kTextFunctions[] = {
    {"CONCATENATE", kScalarKinds, "CONCATENATE(text1, [text2], ...)",
     "Joins several text values into one.", 1, kUnbounded, fn_concatenate, kText},
    {"CONCAT", kArrayKinds, "CONCAT(text1, [text2], ...)",
     "Joins text from values and every cell of ranges, without a separator.", 1, kUnbounded, fn_concat, kText, false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::All}},
    {"TEXTJOIN", kTextJoinKinds, "TEXTJOIN(delimiter, ignore_empty, text1, [text2], ...)",
     "Joins text from values and ranges with a delimiter, optionally skipping empty items.",
     3, kUnbounded, fn_textjoin, kText,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::ThirdOn}},
    {"LEFT", kScalarKinds, "LEFT(text, [num_chars])",
     "Returns the first characters of a text.", 1, 2, fn_left, kText},
    {"LEFTB", kScalarKinds, "LEFTB(text, [num_bytes])",
     "Byte version of LEFT (same as LEFT for single-byte text).", 1, 2, fn_left, kText},
    {"RIGHT", kScalarKinds, "RIGHT(text, [num_chars])",
     "Returns the last characters of a text.", 1, 2, fn_right, kText},
    {"RIGHTB", kScalarKinds, "RIGHTB(text, [num_bytes])",
     "Byte version of RIGHT (same as RIGHT for single-byte text).", 1, 2, fn_right, kText},
    {"MID", kScalarKinds, "MID(text, start_num, num_chars)",
     "Returns characters from the middle of a text.", 3, 3, fn_mid, kText},
    {"MIDB", kScalarKinds, "MIDB(text, start_num, num_bytes)",
     "Byte version of MID (same as MID for single-byte text).", 3, 3, fn_mid, kText},
    {"LEN", kScalarKinds, "LEN(text)",
     "Counts the characters in a text.", 1, 1, fn_len, kText},
    {"LENB", kScalarKinds, "LENB(text)",
     "Byte version of LEN (same as LEN for single-byte text).", 1, 1, fn_len, kText},
    {"LOWER", kScalarKinds, "LOWER(text)",
     "Converts text to lower case.", 1, 1, fn_lower, kText},
    {"UPPER", kScalarKinds, "UPPER(text)",
     "Converts text to upper case.", 1, 1, fn_upper, kText},
    {"PROPER", kScalarKinds, "PROPER(text)",
     "Capitalises the first letter of each word and lower-cases the rest.", 1, 1, fn_proper, kText},
    {"TRIM", kScalarKinds, "TRIM(text)",
     "Removes leading and trailing spaces and collapses runs of spaces to one.", 1, 1, fn_trim, kText},
    {"CLEAN", kScalarKinds, "CLEAN(text)",
     "Removes non-printable control characters from text.", 1, 1, fn_clean, kText},
    {"SUBSTITUTE", kScalarKinds, "SUBSTITUTE(text, old_text, new_text, [instance_num])",
     "Replaces occurrences of one text with another, optionally only a given occurrence.",
     3, 4, fn_substitute, kText},
    {"REPLACE", kScalarKinds, "REPLACE(old_text, start_num, num_chars, new_text)",
     "Replaces part of a text by position.", 4, 4, fn_replace, kText},
    {"REPLACEB", kScalarKinds, "REPLACEB(old_text, start_num, num_bytes, new_text)",
     "Byte version of REPLACE.", 4, 4, fn_replace, kText},
    {"REPT", kScalarKinds, "REPT(text, number_times)",
     "Repeats a text a given number of times.", 2, 2, fn_rept, kText},
    {"FIND", kScalarKinds, "FIND(find_text, within_text, [start_num])",
     "Finds the position of one text in another (case-sensitive).", 2, 3, fn_find, kText},
    {"FINDB", kScalarKinds, "FINDB(find_text, within_text, [start_num])",
     "Byte version of FIND.", 2, 3, fn_find, kText},
    {"SEARCH", kScalarKinds, "SEARCH(find_text, within_text, [start_num])",
     "Finds the position of one text in another, ignoring case and allowing wildcards.",
     2, 3, fn_search, kText},
    {"SEARCHB", kScalarKinds, "SEARCHB(find_text, within_text, [start_num])",
     "Byte version of SEARCH.", 2, 3, fn_search, kText},
    {"EXACT", kScalarKinds, "EXACT(text1, text2)",
     "TRUE when two texts are identical, including case.", 2, 2, fn_exact, kText},
    {"CHAR", kScalarKinds, "CHAR(number)",
     "Returns the character for a code from the Windows-1252 character set.", 1, 1, fn_char, kText},
    {"CODE", kScalarKinds, "CODE(text)",
     "Returns the Windows-1252 code of the first character of a text.", 1, 1, fn_code, kText},
    {"UNICHAR", kScalarKinds, "UNICHAR(number)",
     "Returns the character for a Unicode code point.", 1, 1, fn_unichar, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"UNICODE", kScalarKinds, "UNICODE(text)",
     "Returns the Unicode code point of the first character of a text.", 1, 1, fn_unicode, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"VALUE", kScalarKinds, "VALUE(text)",
     "Converts text that looks like a number, date or time into a number.", 1, 1, fn_value, kText},
    {"NUMBERVALUE", kScalarKinds, "NUMBERVALUE(text, [decimal_separator], [group_separator])",
     "Converts text to a number using the given decimal and group separators.", 1, 3, fn_numbervalue, kText, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"FIXED", kScalarKinds, "FIXED(number, [decimals], [no_commas])",
     "Rounds a number and formats it as text with fixed decimals and optional thousands separators.",
     1, 3, fn_fixed, kText},
    {"DOLLAR", kScalarKinds, "DOLLAR(number, [decimals])",
     "Formats a number as currency text.", 1, 2, fn_dollar, kText},
    {"USDOLLAR", kScalarKinds, "USDOLLAR(number, [decimals])",
     "Formats a number as currency text, like DOLLAR.", 1, 2, fn_dollar, FunctionCategory::Compatibility},
    {"BAHTTEXT", kScalarKinds, "BAHTTEXT(number)",
     "Spells out a number in Thai words with Baht.", 1, 1, fn_bahttext, kText},
    // T reads the first cell of a range, as N does, rather than one value per cell.
    {"T", kArrayKinds, "T(value)",
     "Returns the value if it is text, otherwise empty text.", 1, 1, fn_t, kText},
    {"TEXTBEFORE", kBeforeAfterKinds,
     "TEXTBEFORE(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
     "Returns the text that comes before a delimiter.", 2, 6, fn_textbefore, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"TEXTAFTER", kBeforeAfterKinds,
     "TEXTAFTER(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
     "Returns the text that comes after a delimiter.", 2, 6, fn_textafter, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"TEXTSPLIT", kTextSplitKinds,
     "TEXTSPLIT(text, col_delimiter, [row_delimiter], [ignore_empty], [match_mode], [pad_with])",
     "Splits text into a grid of columns and rows at the given delimiters.", 2, 6, fn_textsplit, kText, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"VALUETOTEXT", kScalarKinds, "VALUETOTEXT(value, [format])",
     "Converts any value to text, optionally in strict (quoted) form.", 1, 2, fn_valuetotext, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"ARRAYTOTEXT", kArrayThenScalarKinds, "ARRAYTOTEXT(array, [format])",
     "Converts an array to text, either as a comma list or as a strict array constant.",
     1, 2, fn_arraytotext, kText, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"REGEXTEST", kScalarKinds, "REGEXTEST(text, pattern, [case_sensitivity])",
     "TRUE when a regular expression matches somewhere in the text.", 2, 3, fn_regextest, kText,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"REGEXEXTRACT", kScalarKinds, "REGEXEXTRACT(text, pattern, [return_mode], [case_sensitivity])",
     "Extracts the first match, all matches or the capture groups of a regular expression.",
     2, 4, fn_regexextract, kText, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"REGEXREPLACE", kScalarKinds,
     "REGEXREPLACE(text, pattern, replacement, [occurrence], [case_sensitivity])",
     "Replaces matches of a regular expression, all of them or a chosen occurrence.",
     3, 5, fn_regexreplace, kText, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"ASC", kScalarKinds, "ASC(text)",
     "Converts full-width characters to half-width (no change for single-byte text).", 1, 1, fn_unchanged, kText},
    {"DBCS", kScalarKinds, "DBCS(text)",
     "Converts half-width characters to full-width (no change in this locale).", 1, 1, fn_unchanged, kText},
    {"JIS", kScalarKinds, "JIS(text)",
     "Converts half-width characters to full-width (no change in this locale).", 1, 1, fn_unchanged, kText},
    {"PHONETIC", kScalarKinds, "PHONETIC(reference)",
     "Returns the phonetic (furigana) text; here the text itself.", 1, 1, fn_unchanged, kText},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> text_functions() { return kTextFunctions; }

}  // namespace tabulon::functions
