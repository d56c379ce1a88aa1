/*
 * Installs display-text handlers on fields of the data module's datasets, so the menu list and
 * grids show indented captions, ticks and words in place of raw values. Each handler gives its
 * formatted text only when the field is asked for display text, and the plain string otherwise. A
 * field a dataset lacks is skipped, but a dataset name the module lacks makes `TData::dataSet`
 * throw.
 */
#include "client/session/DisplayRules.h"

#include "client/session/Dm.h"

namespace ko::client {

namespace {

/// Cuts UTF-8 text to at most `characters` characters.
std::string firstCharacters(const std::string &text, std::size_t characters)
{
    // Counts only UTF-8 lead bytes; continuation bytes (10xxxxxx) are stepped over, so a
    // multi-byte character is never split. Example: "ab中" with 2 counts 'a' and 'b', then meets
    // the lead byte of 中 with count already 2 and returns "ab".
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (count++ == characters)
            return text.substr(0, i);
    }
    // Text with no more than `characters` characters comes back whole.
    return text;
}

void setDisplayHandler(ClientDataSet &ds, const char *fieldName,
                       std::string (*shown)(const Field &))
{
    // Does nothing when the dataset has no such field.
    if (Field *f = ds.findField(fieldName))
        f->setOnGetText([shown](const Field &field, bool display) {
            return display ? shown(field) : field.asString();
        });
}

std::string tick(const Field &f)
{
    // A null or false value shows as blank.
    return !f.isNull() && f.asBoolean() ? "√" : "";
}

std::string wageMethod(const Field &f)
{
    if (f.isNull())
        return {};
    // Codes other than 1 and 2 show as blank.
    switch (f.asInteger()) {
    case 1:
        return "月薪";
    case 2:
        return "计件";
    default:
        return {};
    }
}

std::string billState(const Field &f)
{
    if (f.isNull())
        return {};
    switch (f.asInteger()) {
    case 0:
        return "草稿";
    case 1:
        return "审核";
    default:
        // An unknown state shows its raw value.
        return f.asString();
    }
}

} // namespace

std::string indentedMenuCaption(const std::string &caption, long long level)
{
    // Zero or negative levels get no indent. The 50-character cut counts the blanks too, so at
    // level 3 the 12 blanks leave 38 characters for the caption.
    const std::size_t blanks = level > 0 ? std::size_t(level) * 4 : 0;
    return firstCharacters(std::string(blanks, ' ') + caption, 50);
}

void applyDisplayRules(TData &data)
{
    if (Field *caption = data.dataSet("AppMenu").findField("mCaption")) {
        caption->setOnGetText([](const Field &field, bool display) {
            if (!display)
                return field.asString();
            // Looked up on each call, so the level is read from the same row as the caption; a
            // missing or null level counts as 0.
            const Field *level = field.dataSet().findField("mLevel");
            return indentedMenuCaption(field.asString(),
                                       level && !level->isNull() ? level->asInteger() : 0);
        });
    }
    setDisplayHandler(data.dataSet("Kh"), "ZT", tick);
    setDisplayHandler(data.dataSet("Yg"), "YWYBZ", tick);
    setDisplayHandler(data.dataSet("Yg"), "LZ", tick);
    setDisplayHandler(data.dataSet("Yg"), "JSFF", wageMethod);
    // Every dataset of the module is tried; those without a uFlag field are left alone.
    for (const auto &ds : data.dataSets())
        setDisplayHandler(*ds, "uFlag", billState);
}

} // namespace ko::client
