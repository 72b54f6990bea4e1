/*
 * Turns the text of pugixml attributes and elements into typed values and back, reporting text
 * that will not convert as a DocumentError that names the owner and the field. Repeated children
 * are reached through NodeList, which builds a vector of node handles once and shares it through a
 * small per-thread cache keyed by parent, tag and document owner. New elements and attributes are
 * placed by an array of names in order, so written documents keep that order whatever order the
 * fields are set in.
 */
#include "documents/binding.h"

#include "core/exchangeformat.h"
#include "documents/base64.h"
#include "protocol/encoding.h"

#include <charconv>
#include <cstring>

namespace xmlbind
{

namespace
{

// Strips only space, tab, CR and LF from both ends, so 42 padded by a space and a line break reads
// as 42, and text of blanks alone becomes empty.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

QString fieldText(const Field &f)
{
    return QString::fromUtf8(f.text.data(), qsizetype(f.text.size()));
}

// Position of name in the null-terminated name array; -1 when order is null or lacks the name,
// which callers treat as having no place in the order.
int orderIndex(Order order, const char *name)
{
    for (int i = 0; order && order[i]; ++i)
        if (std::strcmp(order[i], name) == 0)
            return i;
    return -1;
}

} // namespace

// Never returns. A field absent from the document gets the missing-value message, and a present
// one has its text quoted. The place reads owner/name for an element and owner/@name for an
// attribute, with ? when there is no owner node.
void FailConversion(const Field &f, const char *expected)
{
    const QString where = QString::fromUtf8(f.owner ? f.owner.name() : "?") + QLatin1Char('/') +
                          (f.attribute ? QStringLiteral("@") : QString()) + QString::fromUtf8(f.name);
    if (!f.present)
        throw DocumentError(
            QStringLiteral("Chybí hodnota %1 (očekáváno %2).").arg(where, QString::fromUtf8(expected)));
    throw DocumentError(QStringLiteral("Hodnotu „%1“ v %2 nelze převést (očekáváno %3).")
                            .arg(fieldText(f), where, QString::fromUtf8(expected)));
}

// The whole trimmed text must parse as an integer within min..max. Text such as 12abc leaves end
// short and fails, a leading plus sign is refused by from_chars, and overflow sets ec. E.g. with
// min 0 and max 255, 300 fails with a message giving that range.
qint64 ReadInteger(const Field &f, qint64 min, qint64 max)
{
    const std::string_view t = trimmed(f.text);
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < min || value > max)
        FailConversion(f, QStringLiteral("celé číslo od %1 do %2").arg(min).arg(max).toUtf8().constData());
    return value;
}

namespace
{
// FailConversion always throws, so the dereference runs only on a present value.
template <class T> T converted(const Field &f, std::optional<T> value, const char *expected)
{
    if (!value)
        FailConversion(f, expected);
    return *std::move(value);
}
} // namespace

Decimal::Value Decimal::Read(const Field &f)
{
    return converted(f, ExchangeTextToFloat(fieldText(f)), "desetinné číslo s tečkou");
}

QByteArray Decimal::Write(Param v)
{
    return ExchangeFloatToText(v).toLatin1();
}

Date::Value Date::Read(const Field &f)
{
    return converted(f, ExchangeTextToDateTime(fieldText(f)),
                     "datum dd.mm.yyyy s časem hh:nn:ss nebo bez něj");
}

QByteArray Date::Write(Param v)
{
    return ExchangeDateTimeToText(v).toLatin1();
}

// Empty or blank-only text reads as no date; any other text must convert as a full Date or it
// throws.
OptionalDate::Value OptionalDate::Read(const Field &f)
{
    if (trimmed(f.text).empty())
        return std::nullopt;
    return Date::Read(f);
}

// No date is written as empty text, which reads back as nullopt.
QByteArray OptionalDate::Write(Param v)
{
    return v ? Date::Write(*v) : QByteArray("");
}

Base64::Value Base64::Read(const Field &f)
{
    // The text stays where the parser left it; only the decoded bytes are new.
    return converted(f, DecodeBase64Strict(f.text), "base64 text");
}

QByteArray Base64::Write(Param v)
{
    return Base64Encode(v);
}

// Scans element children from the end and places name after the first one found whose order
// position is at or before its own; with none, or when name is not in order, it goes first. E.g.
// with order A, B, C and children A, C, adding B passes C (2), stops at A (0) and lands between
// them; a second B lands after the first.
pugi::xml_node NewChild(pugi::xml_node parent, const char *name, Order order)
{
    if (!parent)
        throw DocumentError(
            QStringLiteral("Prvek %1 nelze vytvořit v neexistujícím prvku.").arg(QString::fromUtf8(name)));
    const int own = orderIndex(order, name);
    for (pugi::xml_node n = parent.last_child(); n; n = n.previous_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const int index = orderIndex(order, n.name());
        if (index >= 0 && index <= own)
            return parent.insert_child_after(name, n);
    }
    return parent.prepend_child(name);
}

NodeList::NodeList(pugi::xml_node parent, const char *tag, Order order, std::weak_ptr<const void> owner)
    : parent_(parent), tag_(tag), order_(order), owner_(std::move(owner))
{
}

namespace
{
struct RememberedIndex {
    // Held weakly so that a cached index never keeps the document alive, and so that it can be
    // seen to be stale once the document's node handles are gone.
    std::weak_ptr<const void> owner; // expired once the document is gone
    pugi::xml_node parent;
    const char *tag = nullptr;
    std::shared_ptr<std::vector<pugi::xml_node>> nodes;
};
// Four entries per thread, filled as a ring by rememberedNext, so the fifth list to be indexed
// overwrites the oldest; being thread_local, they need no locking.
constexpr int kRemembered = 4;
thread_local RememberedIndex remembered[kRemembered];
thread_local int rememberedNext = 0;

bool sameOwner(const std::weak_ptr<const void> &a, const std::weak_ptr<const void> &b)
{
    // Equal when neither orders before the other, i.e. both share one control block; this still
    // works after the pointee is gone.
    return !a.owner_before(b) && !b.owner_before(a);
}
} // namespace

// Takes over a remembered index of the same list, if there is one.
void NodeList::Remembered() const
{
    // Only a list without its own index and with a live owner searches the cache, matching parent
    // node, tag text and owner.
    if (nodes_ || owner_.expired())
        return;
    for (const RememberedIndex &r : remembered)
        if (r.nodes && r.parent == parent_ && std::strcmp(r.tag, tag_) == 0 && !r.owner.expired() &&
            sameOwner(r.owner, owner_)) {
            // The vector is shared, not copied: an Append through one list pushes into the vector
            // that every other matching list holds.
            nodes_ = r.nodes;
            return;
        }
}

const std::vector<pugi::xml_node> &NodeList::Nodes() const
{
    Remembered();
    // Built once in document order. A list whose owner is empty or expired keeps the vector for
    // itself and never enters the cache.
    if (!nodes_) {
        nodes_ = std::make_shared<std::vector<pugi::xml_node>>();
        for (pugi::xml_node n = parent_.child(tag_); n; n = n.next_sibling(tag_))
            nodes_->push_back(n);
        if (!owner_.expired()) {
            remembered[rememberedNext] = {owner_, parent_, tag_, nodes_};
            rememberedNext = (rememberedNext + 1) % kRemembered;
        }
    }
    return *nodes_;
}

int NodeList::Count() const
{
    return int(Nodes().size());
}

pugi::xml_node NodeList::At(int index) const
{
    const auto &nodes = Nodes();
    // Rejects negative indexes and any index at or past the count, e.g. index 3 of three items.
    if (index < 0 || size_t(index) >= nodes.size())
        throw DocumentError(QStringLiteral("Seznam %1 nemá položku s indexem %2 (počet %3).")
                                .arg(QString::fromUtf8(tag_))
                                .arg(index)
                                .arg(nodes.size()));
    return nodes[size_t(index)];
}

pugi::xml_node NodeList::Append()
{
    // Without an index yet, the last item is found from the end: appending to
    // a fresh list each time (GetIKarta().Append()) stays cheap.
    pugi::xml_node last;
    // A cached index gives the last item directly; without one, the last child with the tag is
    // found by scanning from the end.
    Remembered();
    if (nodes_) {
        last = nodes_->empty() ? pugi::xml_node() : nodes_->back();
    } else {
        for (pugi::xml_node n = parent_.last_child(); n && !last; n = n.previous_sibling())
            if (std::strcmp(n.name(), tag_) == 0)
                last = n;
    }
    // The first item of an empty list is placed by order through NewChild; later ones follow the
    // last item. An existing index is kept in step.
    pugi::xml_node n = last ? parent_.insert_child_after(tag_, last) : NewChild(parent_, tag_, order_);
    if (nodes_)
        nodes_->push_back(n);
    return n;
}

pugi::xml_node NodeList::Insert(int index)
{
    const int count = Count();
    // Index count means append. Any other index goes through At, which throws when out of range
    // and, through Count, has already built nodes_ for the insert below.
    if (index == count)
        return Append();
    pugi::xml_node n = parent_.insert_child_before(tag_, At(index));
    nodes_->insert(nodes_->begin() + index, n);
    return n;
}

} // namespace xmlbind

using xmlbind::Field;

QString TXMLNode::AttributeText(const char *name) const
{
    return QString::fromUtf8(node_.attribute(name).value());
}

QString TXMLNode::ElementText(const char *name) const
{
    return XmlText(node_.child(name));
}

Field TXMLNode::AttributeField(const char *name) const
{
    const pugi::xml_attribute a = node_.attribute(name);
    // present tells a missing attribute apart from an empty one; for a missing one the text is
    // empty.
    return Field{node_, name, true, bool(a), a.value(), {}};
}

Field TXMLNode::ElementField(const char *name) const
{
    const pugi::xml_node child = node_.child(name);
    Field f{node_, name, false, bool(child), {}, {}};
    // The joined text's data stays put when the field is copied or moved.
    f.text = XmlTextView(child, f.joined);
    return f;
}

void TXMLNode::WriteAttribute(const char *name, const QByteArray &text, xmlbind::Order order)
{
    if (!node_)
        throw DocumentError(
            QStringLiteral("Atribut %1 nelze zapsat do neexistujícího prvku.").arg(QString::fromUtf8(name)));
    pugi::xml_attribute a = node_.attribute(name);
    // An existing attribute keeps its place and only its value changes. A new one follows the last
    // attribute whose order position is at or before its own, or goes first otherwise, like
    // NewChild.
    if (!a) {
        const int own = xmlbind::orderIndex(order, name);
        pugi::xml_attribute after;
        for (pugi::xml_attribute x = node_.last_attribute(); x && !after; x = x.previous_attribute()) {
            const int index = xmlbind::orderIndex(order, x.name());
            if (index >= 0 && index <= own)
                after = x;
        }
        a = after ? node_.insert_attribute_after(name, after) : node_.prepend_attribute(name);
    }
    a.set_value(text.constData());
}

void TXMLNode::WriteElement(const char *name, const QByteArray &text, xmlbind::Order order)
{
    SetXmlTextUtf8(EnsureChild(name, order), text.constData());
}

pugi::xml_node TXMLNode::EnsureChild(const char *name, xmlbind::Order order)
{
    // Reuses the first child with the name, so writing a field twice overwrites its text instead
    // of adding a second element.
    pugi::xml_node child = node_.child(name);
    return child ? child : xmlbind::NewChild(node_, name, order);
}

void CheckRootName(pugi::xml_node root, const char *expected)
{
    // A null root fails like a wrong name and is reported with an empty name.
    if (!root || std::strcmp(root.name(), expected) != 0)
        throw DocumentError(
            QStringLiteral("Kořenový prvek dokumentu je „%1“, očekáván „%2“.")
                .arg(QString::fromUtf8(root ? root.name() : ""), QString::fromUtf8(expected)));
}

pugi::xml_node CreateRootNode(const XmlDocumentPtr &doc, const char *tag)
{
    // A second root is refused, so calling this twice throws instead of adding another top
    // element.
    if (doc->Root())
        throw DocumentError(
            QStringLiteral("Dokument už má kořenový prvek %1.").arg(QString::fromUtf8(doc->Root().name())));
    return doc->Dom().append_child(tag);
}
