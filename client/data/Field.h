#pragma once

#include "shared/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ko::client {

class ClientDataSet;

enum class FieldKind : std::uint8_t {
    Data,       ///< a column of the provider
    Calculated, ///< computed by onCalcFields, never sent to the server
};

/// One column of a client dataset. Values are those of the dataset's current row (the edit
/// buffer while inserting or editing). Writing checks type and width and puts a browsing
/// dataset into edit state, as data-aware controls expect.
class Field
{
public:
    /// Returns the text for the field; `display` is false when the text is for editing.
    using GetTextHandler = std::function<std::string(const Field &, bool display)>;

    Field(ClientDataSet &owner, std::string name, FieldType type, int size,
          FieldKind kind = FieldKind::Data);

    ClientDataSet &dataSet() const { return m_owner; }
    const std::string &fieldName() const { return m_name; }
    /// Position in the dataset's field list.
    int index() const { return m_index; }
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isNumeric() const;
    /// Characters for text fields, 0 for the others.
    int size() const { return m_size; }

    // Roles for applying changes.
    bool isKey() const { return m_key; }
    void setKey(bool key) { m_key = key; }
    bool writable() const { return m_writable; }
    void setWritable(bool writable) { m_writable = writable; }
    /// Delivered for display (joined or computed) and never written by the server; the client
    /// may still set it, as forms do to show a looked-up name.
    bool readOnlyColumn() const { return m_readOnlyColumn; }
    void setReadOnlyColumn(bool readOnly) { m_readOnlyColumn = readOnly; }
    /// Refuses every write through the field (false unless set).
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const std::string &originTable() const { return m_originTable; }
    void setOriginTable(std::string table) { m_originTable = std::move(table); }

    // Presentation.
    /// The caption, or the field name when there is none.
    const std::string &displayLabel() const;
    void setDisplayLabel(std::string label) { m_displayLabel = std::move(label); }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    /// Characters a control shows; 0: decided by the control.
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    const std::string &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(std::string format) { m_displayFormat = std::move(format); }
    /// The edit format set, else the display format without thousands separators.
    std::string editFormat() const;
    void setEditFormat(std::string format);
    const GetTextHandler &onGetText() const { return m_onGetText; }
    void setOnGetText(GetTextHandler handler) { m_onGetText = std::move(handler); }

    // Values of the current row.
    /// A blob left on the server is fetched here on first read.
    Value value() const;
    /// Throws ko::Error (and changes nothing) for a value of the wrong type, a text longer than
    /// the field, a read-only field or a dataset that cannot be edited.
    void setValue(const Value &value);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(Value()); }
    /// The value as fetched (or before the pending change); Null for an inserted row.
    Value oldValue() const;

    std::string asString() const;
    /// Converts the text to the field's type ("1,234.5" for numbers, "True"/"1" for booleans,
    /// dates as normaliseDateText accepts them); empty text sets Null for non-text fields.
    void setAsString(const std::string &text);
    std::int64_t asInteger() const;
    void setAsInteger(std::int64_t v) { setValue(Value(v)); }
    double asFloat() const;
    void setAsFloat(double v) { setValue(Value(v)); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(Value(v)); }
    /// "YYYY-MM-DD HH:MM:SS", empty for Null.
    std::string asDateTime() const;
    void setAsDateTime(const std::string &text);

    /// The text a list shows: onGetText, else the display format for numbers, else asString.
    std::string displayText() const;
    /// The text an edit control starts from: onGetText, else the edit format for numbers.
    std::string editText() const;

private:
    friend class ClientDataSet;
    std::string formattedText(bool display) const;
    Value converted(const Value &value) const;

    ClientDataSet &m_owner;
    std::string m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    bool m_key = false;
    bool m_writable = true;
    bool m_readOnly = false;
    bool m_readOnlyColumn = false;
    bool m_visible = true;
    int m_displayWidth = 0;
    std::string m_originTable;
    std::string m_displayLabel;
    std::string m_displayFormat;
    std::string m_editFormat;
    bool m_hasEditFormat = false;
    GetTextHandler m_onGetText;
};

} // namespace ko::client
