/*
 * PropertyBag is an ordered list of named QVariant values, written to and read from a JSON
 * document that carries a format name, a version and a type tag per property. PropExchange lets a
 * control use one exchange call per property for three jobs: saving into a bag, loading from a bag
 * with fallback defaults, or resetting to defaults. Save writes through PropertyBag::set, and Load
 * reads through value(). Each value's Qt type chooses its JSON type tag, which is how a color
 * survives a round trip as distinct from an i4.
 */
#include "orbelo/component/PropertyBag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orbelo::component {

// Names are compared exactly and case-sensitively by linear scan; the bag is expected to stay
// small.
bool PropertyBag::contains(const QString& name) const {
    for (const Item& item : items_)
        if (item.first == name)
            return true;
    return false;
}

QVariant PropertyBag::value(const QString& name) const {
    for (const Item& item : items_)
        if (item.first == name)
            return item.second;
    return {};
}

QStringList PropertyBag::names() const {
    QStringList out;
    for (const Item& item : items_)
        out << item.first;
    return out;
}

// Replacing in place keeps a property at the position it was first set, so the saved JSON lists
// properties in first-set order.
void PropertyBag::set(const QString& name, const QVariant& value) {
    for (Item& item : items_) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    items_.append({name, value});
}

namespace {

// Weight is always written, so fontFromJson uses "bold" only for objects that lack "weight".
QJsonObject fontToJson(const QFont& f) {
    return QJsonObject{{"name", f.family()},
                       {"size", f.pointSizeF()},
                       {"weight", f.weight()},
                       {"bold", f.bold()},
                       {"italic", f.italic()},
                       {"underline", f.underline()},
                       {"strikethrough", f.strikeOut()}};
}

QFont fontFromJson(const QJsonObject& o) {
    QFont f(o.value("name").toString());
    // A missing, zero or negative size leaves the font's default point size.
    if (o.value("size").toDouble() > 0)
        f.setPointSizeF(o.value("size").toDouble());
    if (o.contains("weight"))
        f.setWeight(QFont::Weight(o.value("weight").toInt(QFont::Normal)));
    else
        f.setBold(o.value("bold").toBool());
    f.setItalic(o.value("italic").toBool());
    f.setUnderline(o.value("underline").toBool());
    f.setStrikeOut(o.value("strikethrough").toBool());
    return f;
}

} // namespace

// The tag comes from the stored Qt type: qint16 is Short and becomes "i2", and quint32 becomes
// "color". Any other type, an invalid QVariant included, is saved as "string" through toString,
// which is empty for types that do not convert.
QByteArray PropertyBag::toJson() const {
    QJsonArray props;
    for (const Item& item : items_) {
        QJsonObject p{{"name", item.first}};
        const QVariant& v = item.second;
        switch (v.metaType().id()) {
        case QMetaType::Short:
            p["type"] = "i2";
            p["value"] = v.toInt();
            break;
        case QMetaType::Int:
            p["type"] = "i4";
            p["value"] = v.toInt();
            break;
        case QMetaType::UInt:
            p["type"] = "color";
            // Widened to qint64 so a color such as 0xFFFFFFFF is stored exactly as 4294967295.
            p["value"] = qint64(v.toUInt());
            break;
        case QMetaType::Bool:
            p["type"] = "bool";
            p["value"] = v.toBool();
            break;
        case QMetaType::QFont:
            p["type"] = "font";
            p["value"] = fontToJson(v.value<QFont>());
            break;
        default:
            p["type"] = "string";
            p["value"] = v.toString();
            break;
        }
        props.append(p);
    }
    const QJsonObject root{
        {"format", kFormatName}, {"version", kFormatVersion}, {"properties", props}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The first malformed property rejects the whole bag. A repeated name overwrites the earlier value
// through set and keeps the earlier position.
std::optional<PropertyBag> PropertyBag::fromJson(const QByteArray& text, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<PropertyBag> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    if (!doc.isObject())
        return fail(QStringLiteral("not a property bag: %1").arg(pe.errorString()));
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != QLatin1String(kFormatName))
        return fail(QStringLiteral("not a property bag: format is not %1").arg(kFormatName));
    // A missing version reads as 0 and is rejected, as is any version newer than this code writes.
    const int version = root.value("version").toInt(0);
    if (version < 1 || version > kFormatVersion)
        return fail(QStringLiteral("property bag version %1 is not supported").arg(version));
    PropertyBag bag;
    // A missing "properties" array gives an empty bag, which is accepted.
    for (const QJsonValue& pv : root.value("properties").toArray()) {
        const QJsonObject p = pv.toObject();
        const QString name = p.value("name").toString();
        const QString type = p.value("type").toString();
        const QJsonValue v = p.value("value");
        if (name.isEmpty())
            return fail(QStringLiteral("property without a name"));
        QVariant value;
        if (type == "i2")
            value = QVariant::fromValue(qint16(v.toInt()));
        else if (type == "i4")
            value = QVariant::fromValue(qint32(v.toInt()));
        else if (type == "color")
            value = QVariant::fromValue(quint32(v.toInteger()));
        else if (type == "bool")
            value = v.toBool();
        else if (type == "font")
            value = fontFromJson(v.toObject());
        else if (type == "string")
            value = v.toString();
        else
            return fail(QStringLiteral("property %1 has an unknown type %2").arg(name, type));
        bag.set(name, value);
    }
    return bag;
}

PropExchange::PropExchange(Mode mode, PropertyBag* bag) : mode_(mode), bag_(bag) {}

// Packs major into the high 16 bits and minor into the low ones, so 2.5 is 0x00020005 (131077).
// Loading a bag without "_Version" returns the current value, and the casts keep all 32 bits
// whatever the major.
quint32 PropExchange::exchangeVersion(quint16 major, quint16 minor) {
    const qint32 current = qint32(quint32(major) << 16 | minor);
    qint32 v = current;
    exchange(QStringLiteral("_Version"), v, current);
    return quint32(v);
}

// Save with no bag does nothing; Load uses the default when the name is missing or its value
// cannot convert to T.
template <typename T>
void PropExchange::exchangeValue(const QString& name, T& value, const T& def) {
    switch (mode_) {
    case Mode::Save:
        if (bag_)
            bag_->set(name, QVariant::fromValue(value));
        break;
    case Mode::Reset:
        value = def;
        break;
    case Mode::Load: {
        const QVariant v = bag_ ? bag_->value(name) : QVariant();
        if (v.isValid() && v.canConvert<T>())
            value = v.value<T>();
        else
            value = def;
        break;
    }
    }
}

void PropExchange::exchange(const QString& name, qint16& value, qint16 def) {
    exchangeValue(name, value, def);
}
void PropExchange::exchange(const QString& name, qint32& value, qint32 def) {
    exchangeValue(name, value, def);
}
void PropExchange::exchange(const QString& name, bool& value, bool def) {
    exchangeValue(name, value, def);
}
void PropExchange::exchange(const QString& name, QString& value, const QString& def) {
    exchangeValue(name, value, def);
}
void PropExchange::exchange(const QString& name, QFont& value, const QFont& def) {
    exchangeValue(name, value, def);
}
// Passing through quint32 makes the bag hold a UInt, which toJson tags "color". A value of -1 is
// saved as 4294967295 and loads back as -1.
void PropExchange::exchangeColor(const QString& name, qint32& value, qint32 def) {
    quint32 u = quint32(value);
    exchangeValue(name, u, quint32(def));
    value = qint32(u);
}

} // namespace orbelo::component
