/*
 * Edits an XML file through a TinyXML document that the object owns from construction to
 * destruction. Load reads the file named at construction. The lookups search the tree below the
 * root by element name, and Save writes to whatever file name it is given.
 */
#include "media/XmlFile.h"

#include <tinyxml.h>

namespace orvalis::media {
namespace {

TiXmlElement* FindBelow(TiXmlElement* element, const std::string& name) {
    if (!element) return nullptr;
    // Searches depth-first in document order, checking an element before its children, so the
    // first match in the file is returned.
    if (element->ValueStr() == name) return element;
    for (TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (TiXmlElement* found = FindBelow(child, name)) return found;
    }
    return nullptr;
}

int SetBelow(TiXmlElement* element, const std::string& name, const std::string& attribute,
             const std::string& value) {
    if (!element) return 0;
    int count = 0;
    // Every match is set and counted, including matches nested inside another match.
    if (element->ValueStr() == name) {
        element->SetAttribute(attribute, value);
        ++count;
    }
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        count += SetBelow(child, name, attribute, value);
    }
    return count;
}

}  // namespace

XmlFile::XmlFile(std::string fileName)
    : fileName_(std::move(fileName)), document_(new TiXmlDocument(fileName_)) {}

XmlFile::~XmlFile() { delete document_; }

void XmlFile::Load() {
    // A file that cannot be read or parsed leaves an empty document with no root, so every lookup
    // then finds nothing and SetAttributeOfAll returns 0.
    if (!document_->LoadFile(TIXML_DEFAULT_ENCODING)) document_->Clear();
}

TiXmlElement* XmlFile::FindElement(const std::string& name) const {
    return FindBelow(document_->RootElement(), name);
}

bool XmlFile::SetElementAttributes(const std::string& elementName, const AttributeMap& attributes) {
    TiXmlElement* element = FindElement(elementName);
    if (!element) return false;
    // Only attributes the element already has are changed. Names in the map that the element lacks
    // are not added, and true is returned even when none matched.
    for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (auto it = attributes.find(a->NameTStr()); it != attributes.end()) {
            a->SetValue(it->second);
        }
    }
    return true;
}

int XmlFile::SetAttributeOfAll(const std::string& elementName, const std::string& attribute,
                               const std::string& value) {
    return SetBelow(document_->RootElement(), elementName, attribute, value);
}

bool XmlFile::AppendChildElement(const std::string& parentName, const std::string& childName,
                                 const AttributeMap& attributes) {
    TiXmlElement* parent = FindElement(parentName);
    if (!parent) return false;
    auto* child = new TiXmlElement(childName);
    for (const auto& [name, value] : attributes) child->SetAttribute(name, value);
    // The parent takes ownership of child, which is deleted along with the document.
    parent->LinkEndChild(child);
    return true;
}

bool XmlFile::Save(const std::string& fileName) const { return document_->SaveFile(fileName); }

}  // namespace orvalis::media
