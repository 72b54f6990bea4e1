#pragma once
// The message document: root Message with ID, TEXT and any number of Param
// (NAME, VALUE) children, and its typed access layer.
//
//   <?xml version="1.0"?><Message><ID>100</ID><TEXT>Login</TEXT>
//     <Param><NAME>login</NAME><VALUE>jan</VALUE></Param>...</Message>
//
// A message that we build keeps its children in the order ID, TEXT, Param...;
// reading finds children by name, whatever their order.

#include "protocol/xmldocument.h"

#include <QString>
#include <memory>

// One Param element.
class TXMLParam
{
public:
    TXMLParam() = default;
    TXMLParam(XmlDocumentPtr document, pugi::xml_node node) : doc_(std::move(document)), node_(node) {}

    QString GetNAME() const;
    QString GetVALUE() const;
    void SetNAME(const QString &value);
    void SetVALUE(const QString &value);

    bool IsNull() const { return !node_; }
    pugi::xml_node Node() const { return node_; }

private:
    XmlDocumentPtr doc_; // keeps the DOM alive while the binding is used
    pugi::xml_node node_;
};

// The Param children of a Message.
class TXMLParamList
{
public:
    TXMLParamList() = default;
    TXMLParamList(XmlDocumentPtr document, pugi::xml_node message) : doc_(std::move(document)), msg_(message)
    {
    }

    // Generic collection operations.
    int Count() const;
    pugi::xml_node Node(int index) const;
    void Clear();
    void Delete(int index);
    // Removes that Param; returns the index it had, -1 when it is not in the list.
    int Remove(const TXMLParam &param);

    // Its own operations.
    TXMLParam Add();             // a new Param appended after the last one
    TXMLParam Insert(int index); // a new Param before the index-th (at the end when index >= Count())
    TXMLParam Items(int index) const;
    TXMLParam operator[](int index) const { return Items(index); }

private:
    XmlDocumentPtr doc_;
    pugi::xml_node msg_;
};

// The message interface.
class IXMLMessage
{
public:
    virtual ~IXMLMessage() = default;
    // Reading ID converts the element's text to an integer; a missing ID or one
    // that is not a 32-bit integer throws FrameError.
    virtual int GetID() const = 0;
    virtual QString GetTEXT() const = 0;
    virtual TXMLParamList GetParam() const = 0;
    virtual void SetID(int value) = 0;
    virtual void SetTEXT(const QString &value) = 0;
    // The document the message is bound to.
    virtual XmlDocumentPtr OwnerDocument() const = 0;
};
using IXMLMessagePtr = std::shared_ptr<IXMLMessage>;

// The binding of the Message root.
class TXMLMessage final : public IXMLMessage
{
public:
    explicit TXMLMessage(XmlDocumentPtr document);
    int GetID() const override;
    QString GetTEXT() const override;
    TXMLParamList GetParam() const override;
    void SetID(int value) override;
    void SetTEXT(const QString &value) override;
    XmlDocumentPtr OwnerDocument() const override { return doc_; }

private:
    XmlDocumentPtr doc_;
    pugi::xml_node root_;
};

// A new, empty message document (XML version "1.0") bound as Message.
IXMLMessagePtr NewMessage();
// Binds the root of a loaded document as Message. A root element of another
// name throws FrameError.
IXMLMessagePtr GetMessage(const XmlDocumentPtr &document);
// Sets the value of the first Param whose NAME equals name (case-sensitive);
// appends a new Param when none does.
void SetParameter(IXMLMessage &message, const QString &name, const QString &value);
