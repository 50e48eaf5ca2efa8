#pragma once
// An XML document read into a tree by expat, for tests that check what the program
// writes as XML (the SVG figures): well-formed or not, and then what it holds.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polycryst::testing {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside, concatenated
  std::vector<XmlElement> children;

  double Number(const std::string& attribute) const { return std::stod(attributes.at(attribute)); }
};

// The root element, or none (with expat's reason in error) when the text is not
// well-formed XML.
std::optional<XmlElement> ParseXml(std::string_view document, std::string& error);

// Every element of the tree below root (root included), depth first in document order.
std::vector<const XmlElement*> AllElements(const XmlElement& root);

}  // namespace polycryst::testing
