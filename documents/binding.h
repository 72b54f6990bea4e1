#pragma once
// Typed bindings of exchanged XML documents.
//
// Every element type is a class TXML<type> derived from TXMLNode, declared with
// ORBELIN_XML_TYPE from a list of its fields in schema order:
//
//   #define TXMLIPolozka_FIELDS(A, E, C, L) A(Int, KOD_ZBO) E(Int, POCET) E(SmallInt, EVIDOVAT)
//   ORBELIN_XML_TYPE(TXMLIPolozka, "IPolozka", TXMLIPolozka_FIELDS)
//
// A(kind, NAME) is an attribute, E(kind, NAME) a child element holding a value,
// C(Class, NAME) a single child element of a bound type, L(Class, NAME) a
// repeated child element. For each value field the class gets a getter GetNAME()
// and a setter SetNAME(value) of the kind's type; for a child element GetNAME()
// (a null binding when the element is absent: it reads as empty) and
// EnsureNAME() (creates it); for a repeated element GetNAME() returns the list
// with Count, Item, Append and Insert. Children are looked up by name, so their
// order does not matter when reading; new children are placed in schema order.
//
// Shorter forms: ORBELIN_XML_KEY_TYPE (a delete item: its key attribute only),
// ORBELIN_XML_CHANGES (a container: an insert list, then a delete list) and
// ORBELIN_XML_COLLECTION (a type that is itself a list: Count, Item, Append,
// Insert and range-for directly on it).
//
// Value kinds (namespace xmlbind): Int (32-bit), SmallInt (16-bit), Word
// (unsigned 16-bit), Text, Decimal (a number with "." read and written in the
// exchange number format), Date ("dd.mm.yyyy" with an optional " hh:nn:ss",
// empty fails), OptionalDate (the same, empty reads as null) and Base64 (bytes).
// A missing or empty number fails, a missing text reads empty; every failure
// throws DocumentError naming the element, the field and the text.

#include "documents/documenterror.h"
#include "protocol/xmldocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace xmlbind
{

// One attribute or child element value as found in the document: the whole
// text of the element (XmlTextView), in the document or, when it is split into
// several text or CDATA nodes, in `joined`.
struct Field {
    pugi::xml_node owner;
    const char *name;
    bool attribute;
    bool present;
    std::string_view text;
    QByteArray joined;
};

[[noreturn]] void FailConversion(const Field &field, const char *expected);
// The field as an integer in [min, max]; absent, empty or other text fails.
qint64 ReadInteger(const Field &field, qint64 min, qint64 max);

template <class T> struct Integer {
    using Value = T;
    using Param = T;
    static Value Read(const Field &f)
    {
        return Value(ReadInteger(f, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
    static QByteArray Write(Param v) { return QByteArray::number(v); }
};
using Int = Integer<qint32>;
using SmallInt = Integer<qint16>;
using Word = Integer<quint16>;
struct Text {
    using Value = QString;
    using Param = const QString &;
    static Value Read(const Field &f) { return QString::fromUtf8(f.text.data(), qsizetype(f.text.size())); }
    static QByteArray Write(Param v) { return v.toUtf8(); }
};
// A kind read and written by functions of binding.cpp.
#define ORBELIN_XB_KIND(Name, ValueType, ParamType)                                                          \
    struct Name {                                                                                            \
        using Value = ValueType;                                                                             \
        using Param = ParamType;                                                                             \
        static Value Read(const Field &f);                                                                   \
        static QByteArray Write(Param v);                                                                    \
    };
ORBELIN_XB_KIND(Decimal, double, double)
ORBELIN_XB_KIND(Date, QDateTime, const QDateTime &)
ORBELIN_XB_KIND(OptionalDate, std::optional<QDateTime>, const std::optional<QDateTime> &)
ORBELIN_XB_KIND(Base64, QByteArray, const QByteArray &)

// Position of a child among its siblings: the schema's element names in
// order, null-terminated.
using Order = const char *const *;

// The children of one element that carry one tag, indexed on first use. The
// last few indexes of a thread are remembered (per document, element and tag),
// so that a loop that takes the list anew for every item, as in
// `for (i = 0; i < k.GetIKarta().Count(); ++i) k.GetIKarta().Item(i)`, stays
// linear. Documents are changed through the bindings only, which keep those
// indexes up to date.
class NodeList
{
public:
    NodeList(pugi::xml_node parent, const char *tag, Order order, std::weak_ptr<const void> owner = {});
    int Count() const;
    pugi::xml_node At(int index) const;
    pugi::xml_node Append();
    pugi::xml_node Insert(int index);

private:
    const std::vector<pugi::xml_node> &Nodes() const;
    void Remembered() const;
    pugi::xml_node parent_;
    const char *tag_;
    Order order_;
    std::weak_ptr<const void> owner_;
    mutable std::shared_ptr<std::vector<pugi::xml_node>> nodes_;
};

// Creates child `name` of `parent` after the last child that the schema
// order puts at or before it (first when there is none).
pugi::xml_node NewChild(pugi::xml_node parent, const char *name, Order order);

} // namespace xmlbind

class TXMLNode
{
public:
    TXMLNode() = default;
    TXMLNode(pugi::xml_node node, std::shared_ptr<const void> keep) : node_(node), keep_(std::move(keep)) {}

    pugi::xml_node Node() const { return node_; }
    bool IsNull() const { return !node_; }
    QString TagName() const { return QString::fromUtf8(node_.name()); }
    // Untyped access, as received: empty when absent.
    QString AttributeText(const char *name) const;
    QString ElementText(const char *name) const;
    bool HasAttribute(const char *name) const { return bool(node_.attribute(name)); }
    bool HasElement(const char *name) const { return bool(node_.child(name)); }

protected:
    xmlbind::Field AttributeField(const char *name) const;
    xmlbind::Field ElementField(const char *name) const;
    void WriteAttribute(const char *name, const QByteArray &text, xmlbind::Order order);
    void WriteElement(const char *name, const QByteArray &text, xmlbind::Order order);
    pugi::xml_node EnsureChild(const char *name, xmlbind::Order order);
    const std::shared_ptr<const void> &Keep() const { return keep_; }

    pugi::xml_node node_;
    std::shared_ptr<const void> keep_; // the document the node lives in
};

// The repeated child elements of one tag, bound to T.
template <class T> class TXMLList
{
public:
    TXMLList(pugi::xml_node parent, const char *tag, xmlbind::Order order, std::shared_ptr<const void> keep)
        : list_(parent, tag, order, keep), keep_(std::move(keep))
    {
    }
    int Count() const { return list_.Count(); }
    T Item(int index) const { return T(list_.At(index), keep_); }
    T Append() { return T(list_.Append(), keep_); }
    T Insert(int index) { return T(list_.Insert(index), keep_); }

    class iterator
    {
    public:
        iterator(const TXMLList &list, int index) : list_(list), index_(index) {}
        T operator*() const { return list_.Item(index_); }
        iterator &operator++()
        {
            ++index_;
            return *this;
        }
        bool operator!=(const iterator &other) const { return index_ != other.index_; }

    private:
        TXMLList list_; // a copy shares the index
        int index_;
    };
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, Count()); }

private:
    xmlbind::NodeList list_;
    std::shared_ptr<const void> keep_;
};

// Binds the document element of `doc` to T; throws DocumentError when the
// root element has another name.
void CheckRootName(pugi::xml_node root, const char *expected);
template <class T> T BindRoot(const XmlDocumentPtr &doc)
{
    CheckRootName(doc->Root(), T::kTag);
    return T(doc->Root(), doc);
}
template <class T> T BindRoot(pugi::xml_node root, std::shared_ptr<const void> keep)
{
    CheckRootName(root, T::kTag);
    return T(root, std::move(keep));
}
// Creates the root element of a new document (NewXmlDocument) as T.
pugi::xml_node CreateRootNode(const XmlDocumentPtr &doc, const char *tag);
template <class T> T CreateRoot(const XmlDocumentPtr &doc)
{
    return T(CreateRootNode(doc, T::kTag), doc);
}

#define ORBELIN_XB_ATTR(Kind, NAME)                                                                          \
    xmlbind::Kind::Value Get##NAME() const                                                                   \
    {                                                                                                        \
        return xmlbind::Kind::Read(AttributeField(#NAME));                                                   \
    }                                                                                                        \
    void Set##NAME(xmlbind::Kind::Param value)                                                               \
    {                                                                                                        \
        WriteAttribute(#NAME, xmlbind::Kind::Write(value), kAttributes);                                     \
    }
#define ORBELIN_XB_ELEM(Kind, NAME)                                                                          \
    xmlbind::Kind::Value Get##NAME() const                                                                   \
    {                                                                                                        \
        return xmlbind::Kind::Read(ElementField(#NAME));                                                     \
    }                                                                                                        \
    void Set##NAME(xmlbind::Kind::Param value)                                                               \
    {                                                                                                        \
        WriteElement(#NAME, xmlbind::Kind::Write(value), kElements);                                         \
    }
#define ORBELIN_XB_CHILD(Class, NAME)                                                                        \
    Class Get##NAME() const                                                                                  \
    {                                                                                                        \
        return Class(node_.child(#NAME), Keep());                                                            \
    }                                                                                                        \
    Class Ensure##NAME()                                                                                     \
    {                                                                                                        \
        return Class(EnsureChild(#NAME, kElements), Keep());                                                 \
    }
#define ORBELIN_XB_LIST(Class, NAME)                                                                         \
    TXMLList<Class> Get##NAME() const                                                                        \
    {                                                                                                        \
        return TXMLList<Class>(node_, #NAME, kElements, Keep());                                             \
    }
#define ORBELIN_XB_NAME(Kind, NAME) #NAME,
#define ORBELIN_XB_SKIP(Kind, NAME)

// The class of one element type: its tag, its attribute and element names in
// schema order (each followed by a comma) and its accessors.
#define ORBELIN_XML_CLASS(Class, Tag, ATTRIBUTES, ELEMENTS, ...)                                             \
    class Class : public TXMLNode                                                                            \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char *kTag = Tag;                                                             \
        static constexpr const char *kAttributes[] = {ATTRIBUTES nullptr};                                   \
        static constexpr const char *kElements[] = {ELEMENTS nullptr};                                       \
        using TXMLNode::TXMLNode;                                                                            \
        __VA_ARGS__                                                                                          \
    };

#define ORBELIN_XML_TYPE(Class, Tag, FIELDS)                                                                 \
    ORBELIN_XML_CLASS(Class, Tag,                                                                            \
                      FIELDS(ORBELIN_XB_NAME, ORBELIN_XB_SKIP, ORBELIN_XB_SKIP, ORBELIN_XB_SKIP),            \
                      FIELDS(ORBELIN_XB_SKIP, ORBELIN_XB_NAME, ORBELIN_XB_NAME, ORBELIN_XB_NAME),            \
                      FIELDS(ORBELIN_XB_ATTR, ORBELIN_XB_ELEM, ORBELIN_XB_CHILD, ORBELIN_XB_LIST))

// The two small types of an insert/delete container: a delete item that carries
// only its key attribute, and the container with the insert list ITEM_I (of
// IClass) before the delete list ITEM_D (of DClass).
#define ORBELIN_XML_KEY_TYPE(Class, Tag, Kind, KEY)                                                          \
    ORBELIN_XML_CLASS(Class, Tag, ORBELIN_XB_NAME(Kind, KEY), , ORBELIN_XB_ATTR(Kind, KEY))
#define ORBELIN_XML_CHANGES(Class, Tag, IClass, ITEM_I, DClass, ITEM_D)                                      \
    ORBELIN_XML_CLASS(Class, Tag, , ORBELIN_XB_NAME(IClass, ITEM_I) ORBELIN_XB_NAME(DClass, ITEM_D),         \
                      ORBELIN_XB_LIST(IClass, ITEM_I) ORBELIN_XB_LIST(DClass, ITEM_D))

// A type whose element is itself the list of its repeated child ITEM (ItemClass):
// besides GetITEM() it offers Count, Item, Append and Insert directly.
#define ORBELIN_XML_COLLECTION(Class, Tag, FIELDS, ItemClass, ITEM)                                          \
    ORBELIN_XML_TYPE(Class##Fields, Tag, FIELDS)                                                             \
    class Class : public Class##Fields                                                                       \
    {                                                                                                        \
    public:                                                                                                  \
        using Class##Fields::Class##Fields;                                                                  \
        int Count() const { return Get##ITEM().Count(); }                                                    \
        ItemClass Item(int index) const { return Get##ITEM().Item(index); }                                  \
        ItemClass Append() { return Get##ITEM().Append(); }                                                  \
        ItemClass Insert(int index) { return Get##ITEM().Insert(index); }                                    \
        TXMLList<ItemClass>::iterator begin() const { return Get##ITEM().begin(); }                          \
        TXMLList<ItemClass>::iterator end() const { return Get##ITEM().end(); }                              \
    };
