/*
 * Turns an XML text into an XmlElement tree through expat's callbacks. Start and End keep a stack
 * of the elements still open, and Text appends character data to the innermost one. AllElements
 * then flattens a finished tree depth first.
 */
#include "support/xml_reader.hpp"

#include <expat.h>

#include <memory>

namespace polycryst::testing {

namespace {

struct Builder {
  XmlElement root;
  // Holds the chain of open elements from the root down. Each entry points into its parent's
  // children vector, and only the last entry's vector ever grows, so the pointers to the ancestors
  // above it stay valid.
  std::vector<XmlElement*> open;
};

void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& b = *static_cast<Builder*>(data);
  XmlElement* e = nullptr;
  if (b.open.empty()) {
    e = &b.root;
  } else {
    b.open.back()->children.emplace_back();
    e = &b.open.back()->children.back();
  }
  e->name = name;
  // expat passes the attributes as a null-terminated array of name and value pairs, hence the step
  // of two.
  for (int i = 0; attributes[i] != nullptr; i += 2) e->attributes[attributes[i]] = attributes[i + 1];
  b.open.push_back(e);
}

void End(void* data, const XML_Char*) { static_cast<Builder*>(data)->open.pop_back(); }

void Text(void* data, const XML_Char* s, int length) {
  auto& b = *static_cast<Builder*>(data);
  // expat may deliver one run of text in several pieces, and white space between child tags
  // arrives here too; all of it is appended.
  if (!b.open.empty()) b.open.back()->text.append(s, static_cast<std::size_t>(length));
}

void Collect(const XmlElement& e, std::vector<const XmlElement*>& out) {
  out.push_back(&e);
  for (const XmlElement& c : e.children) Collect(c, out);
}

}  // namespace

std::optional<XmlElement> ParseXml(std::string_view document, std::string& error) {
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                             &XML_ParserFree);
  Builder b;
  XML_SetUserData(parser.get(), &b);
  XML_SetElementHandler(parser.get(), Start, End);
  XML_SetCharacterDataHandler(parser.get(), Text);
  // The whole document goes in one call marked final, so an element left unclosed is reported here
  // as an error.
  if (XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE) != XML_STATUS_OK) {
    error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
            std::to_string(XML_GetCurrentLineNumber(parser.get()));
    return std::nullopt;
  }
  return std::move(b.root);
}

std::vector<const XmlElement*> AllElements(const XmlElement& root) {
  std::vector<const XmlElement*> out;
  Collect(root, out);
  return out;
}

}  // namespace polycryst::testing
