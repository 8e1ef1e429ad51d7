#pragma once
// Persistent properties of a control, as a container stores them with its form.
//
// PropertyBag: the named values in the order the control exchanged them. Its text form
// (toJson / fromJson) is versioned; see component/README.md for the format.
//
// PropExchange: the one routine a control writes (DoPropExchange) serves saving, loading
// and resetting to defaults; each exchange call names a property and its default.

#include "orbelo/component/Export.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace orbelo::component {

class ORBELO_COMPONENT_EXPORT PropertyBag {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kFormatName = "orbelo-property-bag";

    using Item = QPair<QString, QVariant>;

    const QList<Item>& items() const { return items_; }
    bool contains(const QString& name) const;
    QVariant value(const QString& name) const;
    QStringList names() const;
    // Replaces the value of `name`, or appends it.
    void set(const QString& name, const QVariant& value);
    void clear() { items_.clear(); }

    QByteArray toJson() const;
    // Nothing (and `error` filled) for text that is not a property bag of a known version.
    static std::optional<PropertyBag> fromJson(const QByteArray& text, QString* error = nullptr);

    bool operator==(const PropertyBag&) const = default;

private:
    QList<Item> items_;
};

class ORBELO_COMPONENT_EXPORT PropExchange {
public:
    enum class Mode { Save, Load, Reset };

    // `bag` is written when saving and read when loading; unused when resetting.
    PropExchange(Mode mode, PropertyBag* bag);

    Mode mode() const { return mode_; }
    bool isLoading() const { return mode_ != Mode::Save; }

    // The version stamp, stored as "_Version" = major << 16 | minor. Loading gives the
    // stored stamp (the current one when there is none).
    quint32 exchangeVersion(quint16 major, quint16 minor);

    void exchange(const QString& name, qint16& value, qint16 def);
    void exchange(const QString& name, qint32& value, qint32 def);
    void exchange(const QString& name, bool& value, bool def);
    void exchange(const QString& name, QString& value, const QString& def);
    void exchange(const QString& name, QFont& value, const QFont& def);
    // Colours are stored as 32-bit container colours.
    void exchangeColor(const QString& name, qint32& value, qint32 def);

private:
    template <typename T> void exchangeValue(const QString& name, T& value, const T& def);

    Mode mode_;
    PropertyBag* bag_;
};

} // namespace orbelo::component
