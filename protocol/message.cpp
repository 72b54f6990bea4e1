/*
 * Typed bindings over a pugixml message DOM: TXMLMessage reads and writes ID and TEXT under the
 * Message root, TXMLParamList reaches its Param children by position, and TXMLParam reads and
 * writes one Param's NAME and VALUE. Every binding holds the shared document pointer next to its
 * node, so the DOM lives as long as any binding. Positions are recounted by walking siblings on
 * every call, so an index costs linear time, and an index past the end yields an empty node
 * instead of an exception.
 */
#include "protocol/message.h"

#include "protocol/errors.h"

#include <cstring>

namespace
{
const char kParam[] = "Param";

// The index-th Param child, or an empty node.
pugi::xml_node nthParam(pugi::xml_node msg, int index)
{
    // A negative index gives an empty node at once. Otherwise index counts down once per Param, so
    // index 2 stops at the third one.
    if (index < 0)
        return {};
    for (pugi::xml_node p = msg.child(kParam); p; p = p.next_sibling(kParam))
        if (index-- == 0)
            return p;
    return {};
}

// Appends Param with NAME and VALUE children in this order.
pugi::xml_node newParam(pugi::xml_node param)
{
    // Both children are created empty at once, so NAME precedes VALUE even when VALUE is set
    // first.
    param.append_child("NAME");
    param.append_child("VALUE");
    return param;
}
} // namespace

QString TXMLParam::GetNAME() const
{
    return XmlText(node_.child("NAME"));
}
QString TXMLParam::GetVALUE() const
{
    return XmlText(node_.child("VALUE"));
}
void TXMLParam::SetNAME(const QString &value)
{
    // XmlChildOrAppend reuses the first NAME child when there is one, so repeated calls never add
    // a second one.
    SetXmlText(XmlChildOrAppend(node_, "NAME"), value);
}
void TXMLParam::SetVALUE(const QString &value)
{
    SetXmlText(XmlChildOrAppend(node_, "VALUE"), value);
}

int TXMLParamList::Count() const
{
    int n = 0;
    for (pugi::xml_node p = msg_.child(kParam); p; p = p.next_sibling(kParam))
        ++n;
    return n;
}

pugi::xml_node TXMLParamList::Node(int index) const
{
    return nthParam(msg_, index);
}

void TXMLParamList::Clear()
{
    // The first Param is removed each time until none is left; ID, TEXT and other children stay.
    while (pugi::xml_node p = msg_.child(kParam))
        msg_.remove_child(p);
}

void TXMLParamList::Delete(int index)
{
    // An index out of range finds an empty node, so nothing is removed.
    if (pugi::xml_node p = nthParam(msg_, index))
        msg_.remove_child(p);
}

int TXMLParamList::Remove(const TXMLParam &param)
{
    int index = 0;
    for (pugi::xml_node p = msg_.child(kParam); p; p = p.next_sibling(kParam), ++index) {
        // Nodes are compared by identity, and the index counts only Param children.
        if (p == param.Node()) {
            msg_.remove_child(p);
            return index;
        }
    }
    return -1;
}

TXMLParam TXMLParamList::Add()
{
    return {doc_, newParam(msg_.append_child(kParam))};
}

TXMLParam TXMLParamList::Insert(int index)
{
    const pugi::xml_node before = nthParam(msg_, index);
    // A negative index also finds no node, so it appends like an index at or past the end.
    if (!before)
        return Add();
    return {doc_, newParam(msg_.insert_child_before(kParam, before))};
}

TXMLParam TXMLParamList::Items(int index) const
{
    return {doc_, nthParam(msg_, index)};
}

TXMLMessage::TXMLMessage(XmlDocumentPtr document) : doc_(std::move(document))
{
    root_ = doc_->Root();
    // An empty document gets a Message root, so a new message can be built on it.
    if (!root_)
        root_ = doc_->Dom().append_child("Message");
    else if (std::strcmp(root_.name(), "Message") != 0)
        throw FrameError(QStringLiteral("Dokument není zpráva: kořenový element je %1, ne Message.")
                             .arg(QString::fromUtf8(root_.name())));
}

int TXMLMessage::GetID() const
{
    const pugi::xml_node id = root_.child("ID");
    bool ok = false;
    // "  42 " trims to 42. A missing ID reads as empty text and fails the conversion, as do "4.2"
    // and values beyond int.
    const int value = XmlText(id).trimmed().toInt(&ok);
    if (!id || !ok)
        throw FrameError(QStringLiteral("Zpráva nemá platné ID ('%1').").arg(XmlText(id)));
    return value;
}

QString TXMLMessage::GetTEXT() const
{
    return XmlText(root_.child("TEXT"));
}
TXMLParamList TXMLMessage::GetParam() const
{
    // The list is bound to the root, so only Param elements directly under Message are seen.
    return {doc_, root_};
}

void TXMLMessage::SetID(int value)
{
    // When ID is missing it is appended after the existing children; TIMessage sets ID first,
    // which keeps ID before TEXT.
    SetXmlText(XmlChildOrAppend(root_, "ID"), QString::number(value));
}

void TXMLMessage::SetTEXT(const QString &value)
{
    SetXmlText(XmlChildOrAppend(root_, "TEXT"), value);
}

IXMLMessagePtr NewMessage()
{
    return std::make_shared<TXMLMessage>(NewXmlDocument());
}

IXMLMessagePtr GetMessage(const XmlDocumentPtr &document)
{
    if (!document || !document->Root())
        throw FrameError(QStringLiteral("Dokument není zpráva: je prázdný."));
    return std::make_shared<TXMLMessage>(document);
}

void SetParameter(IXMLMessage &message, const QString &name, const QString &value)
{
    TXMLParamList params = message.GetParam();
    const int n = params.Count();
    // The loop stops at the first match, so a later Param with the same NAME keeps its old VALUE.
    for (int i = 0; i < n; ++i) {
        TXMLParam p = params.Items(i);
        if (p.GetNAME() == name) {
            p.SetVALUE(value);
            return;
        }
    }
    TXMLParam p = params.Add();
    p.SetNAME(name);
    p.SetVALUE(value);
}
