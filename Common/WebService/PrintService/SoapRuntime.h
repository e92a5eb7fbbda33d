#pragma once

#include <QString>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <variant>

// Every object the web service's replies decode to: containers, messages and faults.
class SoapObject {
public:
    virtual ~SoapObject() = default;
};

// A decoded value: a string or an object of the service's types.
using SoapValue = std::variant<QString, std::shared_ptr<SoapObject>>;
// Decodes an element as one class (or as a plain string); nullopt is no object.
using SoapDecoder = std::optional<SoapValue> (*)(xmlNode* node);

// The web-service client's runtime on libxml2: the namespace-to-prefix map and the type table
// that the child-type rule reads, and the decoders of element text, attributes, numbers and
// booleans. The tables are filled once (PrintService::initialize) before the first reply is
// decoded and only read afterwards.
class SoapRuntime {
public:
    static void registerNamespace(const QString& uri, const QString& prefix);
    static void registerType(const QString& typeName, SoapDecoder decoder);

    // The element's own text and CDATA children in document order; none without such children.
    static std::optional<QString> directText(xmlNode* node);
    // The attribute of that local name in any namespace, with references replaced.
    static std::optional<QString> attribute(xmlNode* node, const char* localName);
    static bool hasLocalName(xmlNode* node, const char* localName);

    // The string type: the element's direct text.
    static std::optional<SoapValue> decodeString(xmlNode* node);
    // The child-type rule: the class named by the element's xsi:type (through the namespace
    // map), the default without a type; none for a type that names no class.
    static std::optional<SoapValue> decodeChild(xmlNode* child, SoapDecoder defaultDecoder);

    // The number that begins the text, by the grammar [ws][sign]digits[.digits][e[sign]digits]
    // in the C locale; no number, no text or a value out of range gives 0.
    static double numberFromText(const std::optional<QString>& text);
    // A number as a signed 32-bit integer: truncated, clamped to the range, NaN as 0.
    static qint32 clampedInt32(double value);
    // The signed 32-bit integer that begins the text (white space and a sign allowed), clamped.
    static qint32 int32FromText(const QString& text);
    // "true" and "false" exactly; anything else is none.
    static std::optional<bool> booleanFromText(const std::optional<QString>& text);

private:
    static std::optional<QString> typeNameOf(xmlNode* child, bool* typed);
};

// Decodes an element with T::deserializeNode.
template <class T> std::optional<SoapValue> decodeAsClass(xmlNode* node)
{
    return SoapValue(std::static_pointer_cast<SoapObject>(T::deserializeNode(node)));
}

// The child-type rule with T as default, kept only when it gives a T.
template <class T> std::shared_ptr<T> decodeChildAs(xmlNode* child)
{
    const std::optional<SoapValue> value = SoapRuntime::decodeChild(child, &decodeAsClass<T>);
    const auto* object = value ? std::get_if<std::shared_ptr<SoapObject>>(&*value) : nullptr;
    return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
}

// The child-type rule with the string type as default, kept only when it gives a string.
std::optional<QString> decodeChildAsString(xmlNode* child);
