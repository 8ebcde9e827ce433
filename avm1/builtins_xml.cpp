/*
 * Gives scripts the XMLNode and XML classes, trees of nodes they can build, edit, parse from text
 * and write back as text. XmlNode holds the data, one Tree shared by the installed functions makes
 * nodes and changes their links, and TreeBuilder turns the parser's callbacks into nodes. A node's
 * parent, its parent's child list and the array a script sees as childNodes have to agree, so code
 * that changes one must update the others. Text enters through the XML constructor or parseXML,
 * both ending in parseInto; onData calls parseXML and then reports through onLoad.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"
#include "avm1/xmlparser.h"

#include <algorithm>

namespace avm1::builtins {

namespace {

// Scripts can make nodes with other numbers too, since the XMLNode constructor stores whatever
// integer it is given. The code below treats each type but ElementNode as a holder of text.
enum NodeType : int { ElementNode = 1, TextNode = 3 };

// One node of an XML tree; an XML document is the node at its top, with no name.
class XmlNode final : public Object
{
public:
    XmlNode(Object *prototype, int nodeType) : Object(prototype), type(nodeType) {}

    int type = ElementNode;
    // Null on an element means it has no tag of its own: toString then writes just its children.
    Value name = Value::null();
    Value value = Value::null();
    // Null at the top of a tree. Otherwise this node stands exactly once in the parent's children,
    // which sibling and detach rely on.
    XmlNode *parent = nullptr;
    std::vector<XmlNode *> children;
    // Set by Tree::newNode and never null after that; copy and the namespace searches use it
    // without a test.
    Object *attributes = nullptr;
    // childNodes: one array per node, rebuilt whenever the children change.
    ArrayObject *childArray = nullptr;
    // The document's own: what parseXML found around the tree.
    int status = 0;
    // Undefined while there is no declaration, otherwise a string.
    Value xmlDecl;
    Value docTypeDecl;

    // An object pointer added to this class must be reported here as well. The Value members need
    // no visit, because what is stored in them is a string, null or undefined. Since the parent is
    // visited along with the children, a reference to one node reaches the whole tree. The visitor
    // gets null for a missing parent or array.
    void visitReferences(const std::function<void(Object *)> &visit) const override
    {
        Object::visitReferences(visit);
        visit(parent);
        for (XmlNode *child : children)
            visit(child);
        visit(attributes);
        visit(childArray);
    }
};

// Gives null for null and for objects of another class, which is how the functions below ignore a
// wrong receiver or argument.
XmlNode *asNode(Object *object) { return dynamic_cast<XmlNode *>(object); }
XmlNode *asNode(const Value &value) { return asNode(value.object()); }

// The functions given to the machine share ownership of the tree, while the prototype is a raw
// pointer that installXml keeps alive separately.
class Tree
{
public:
    Tree(Machine &machine, Object *nodePrototype) : m_machine(machine), m_nodePrototype(nodePrototype) {}

    // The node starts without parent or children. Documents pass their own prototype; other new
    // nodes get the one of XMLNode.
    XmlNode *newNode(int type, Object *prototype = nullptr)
    {
        XmlNode *node = m_machine.newDerived<XmlNode>(prototype ? prototype : m_nodePrototype, type);
        node->attributes = m_machine.newObject();
        return node;
    }

    void refreshChildArray(XmlNode *node)
    {
        // With no array yet there is nothing to mirror, so a tree whose childNodes is never read
        // costs no arrays.
        if (!node->childArray)
            return;
        std::vector<Value> elements(node->children.begin(), node->children.end());
        // The same array object is refilled, so a script that kept childNodes in a variable sees
        // the change. Whatever the script had put in it is replaced.
        node->childArray->assign(std::move(elements));
    }

    ArrayObject *childArray(XmlNode *node)
    {
        if (!node->childArray) {
            // The field must be set before the refresh, which returns at once while it is null.
            node->childArray = m_machine.newArray();
            refreshChildArray(node);
        }
        return node->childArray;
    }

    // Only the link to the parent is cut. The node keeps its own children, so a whole subtree
    // comes away with it. The top of a tree is left as it is.
    void detach(XmlNode *node)
    {
        XmlNode *parent = node->parent;
        if (!parent)
            return;
        std::erase(parent->children, node);
        node->parent = nullptr;
        refreshChildArray(parent);
    }

    // Flash moved a node from another parent, but left one already under this parent where it was,
    // and never put a node under itself or one of its descendants.
    static bool canAdopt(const XmlNode *parent, const XmlNode *child)
    {
        if (!parent || !child || child->parent == parent)
            return false;
        // Climbs from the new parent to the top. With a over b over c, putting a under c meets c,
        // b, then a and is refused; starting at the parent itself also refuses a node as its own
        // child. A cycle would make this climb, the namespace searches and the walks in clone and
        // toString go round without end.
        for (const XmlNode *at = parent; at; at = at->parent)
            if (at == child)
                return false;
        return true;
    }

    // Callers check canAdopt first. That also keeps an index worked out beforehand right after the
    // detach, since the child cannot come from this same parent and shift its list.
    void insert(XmlNode *parent, XmlNode *child, qsizetype index)
    {
        detach(child);
        index = std::clamp<qsizetype>(index, 0, qsizetype(parent->children.size()));
        parent->children.insert(parent->children.begin() + index, child);
        child->parent = parent;
        refreshChildArray(parent);
    }

    // The children become tops of their own trees, still usable by a script that holds them. Left
    // with the old parent, they would point to a node that no longer lists them.
    void removeChildren(XmlNode *node)
    {
        for (XmlNode *child : node->children)
            child->parent = nullptr;
        node->children.clear();
        refreshChildArray(node);
    }

    // Copies one node without its parent or children. A document's declarations and status stay
    // behind, so a cloned document writes no XML declaration.
    XmlNode *copy(const XmlNode *source)
    {
        XmlNode *node = newNode(source->type, source->prototype());
        node->name = source->name;
        node->value = source->value;
        source->attributes->properties().forEach(
            [&](const Property &property) { node->attributes->define(property.name, property.value); });
        return node;
    }

    // Iterative, so that a hostile document nested a million deep cannot exhaust the C stack.
    XmlNode *clone(XmlNode *source, bool deep)
    {
        XmlNode *top = copy(source);
        if (!deep)
            return top;
        // Pairs a source node with its copy whose children are still to be made.
        std::vector<std::pair<const XmlNode *, XmlNode *>> pending{{source, top}};
        // When the machine starts unwinding, the copy ends where it is and the partial tree is
        // returned.
        while (!pending.empty() && !m_machine.unwinding()) {
            // Taken by value, as the pop destroys the entry.
            const auto [from, to] = pending.back();
            pending.pop_back();
            for (const XmlNode *child : from->children) {
                XmlNode *made = copy(child);
                made->parent = to;
                // Siblings keep their order although the stack takes the last one first, because a
                // node's whole child list is filled in one pass. The copies have no childNodes
                // array yet, so none needs a refresh.
                to->children.push_back(made);
                pending.emplace_back(child, made);
            }
        }
        return top;
    }

    QString toString(const XmlNode *top)
    {
        QString out;
        // A nameless plain element passes this test too, but its declarations are undefined and
        // add nothing.
        if (top->type == ElementNode && top->name.isNull()) {
            if (top->xmlDecl.isString())
                out += top->xmlDecl.string();
            if (top->docTypeDecl.isString())
                out += top->docTypeDecl.string();
        }
        // Each entry is a node to open, or (closing) the end tag still owed to one.
        std::vector<std::pair<const XmlNode *, bool>> pending{{top, false}};
        while (!pending.empty()) {
            const auto [node, closing] = pending.back();
            pending.pop_back();
            // Each entry costs a step, and the size is checked before more is added. When either
            // runs out, the result is an empty string, not the text so far.
            if (!m_machine.chargeSteps(1) || !m_machine.checkStringSize(out.size()))
                return QString();
            const bool named = node->type == ElementNode && node->name.isString();
            if (closing) {
                out += QLatin1StringView("</") + node->name.string() + u'>';
                continue;
            }
            // Text, and other types that are not elements, write their escaped value; a null value
            // writes nothing.
            if (node->type != ElementNode) {
                if (node->value.isString())
                    out += xml::escape(node->value.string());
                continue;
            }
            if (named) {
                out += u'<' + node->name.string();
                for (const QString &key : m_machine.enumerableNames(node->attributes))
                    out += u' ' + key + QLatin1StringView("=\"") +
                           xml::escape(m_machine.toString(m_machine.getMember(node->attributes, key))) + u'"';
                if (node->children.empty()) {
                    out += QLatin1StringView(" />");
                    continue;
                }
                out += u'>';
                // Pushed before the children so that it is popped after them. For an a holding the
                // text x, the stack gives the start tag, then x, then this entry as the end tag.
                pending.emplace_back(node, true);
            }
            // Pushed in reverse, so that the first child is on top and is written first.
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
                pending.emplace_back(*child, false);
        }
        return out;
    }

    // The namespace a prefix stands for where the node is: the nearest xmlns declaration.
    Value namespaceForPrefix(const XmlNode *node, const QString &prefix)
    {
        // An empty prefix looks for the default namespace, "xmlns"; "x" looks for "xmlns:x".
        const QString attribute = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
        for (const XmlNode *at = node; at; at = at->parent)
            if (Property *property = at->attributes->properties().find(attribute, true))
                return property->value;
        return Value::null();
    }

    // The search starts at the node itself, so a declaration there is found before one further up.
    // The uri is compared strictly and not converted to a string.
    Value prefixForNamespace(const XmlNode *node, const Value &uri)
    {
        for (const XmlNode *at = node; at; at = at->parent) {
            Value found;
            at->attributes->properties().forEach([&](const Property &property) {
                // forEach runs through the remaining properties even after a match, so this test
                // keeps the first one.
                if (!found.isUndefined() || !m_machine.strictEquals(property.value, uri))
                    return;
                // The default namespace has the prefix "", which is not undefined and therefore
                // ends the search. An ordinary attribute that happens to have the same value
                // matches neither name and is passed over.
                if (property.name == QLatin1StringView("xmlns"))
                    found = QString();
                else if (property.name.startsWith(QLatin1StringView("xmlns:")))
                    found = property.name.mid(6);
            });
            if (!found.isUndefined())
                return found;
        }
        return Value::null();
    }

    Machine &machine() { return m_machine; }
    Object *nodePrototype() const { return m_nodePrototype; }

private:
    Machine &m_machine;
    Object *m_nodePrototype = nullptr;
};

// Builds the parser's nodes under a document, filling its id map.
class TreeBuilder final : public xml::ParseListener
{
public:
    TreeBuilder(Tree &tree, XmlNode *document, Object *idMap) : m_tree(tree), m_open{document}, m_idMap(idMap) {}

    void openElement(const QString &name, const std::vector<std::pair<QString, QString>> &attributes) override
    {
        XmlNode *node = append(ElementNode);
        node->name = name;
        // for..in lists an object's newest property first; Flash listed attributes as written.
        for (auto attribute = attributes.rbegin(); attribute != attributes.rend(); ++attribute)
            node->attributes->define(attribute->first, attribute->second);
        const auto id = std::find_if(attributes.begin(), attributes.end(),
                                     [](const auto &attribute) { return attribute.first == QLatin1StringView("id"); });
        // An element whose id is "row1" becomes the member row1 of the map. Without a map, ids are
        // just attributes.
        if (id != attributes.end() && m_idMap)
            m_tree.machine().setMember(m_idMap, id->second, node);
        // From here on, what the parser reports goes under this element until closeElement.
        m_open.push_back(node);
    }
    void closeElement() override
    {
        // The document at the bottom is never popped, even by an end tag too many: append and the
        // declarations need an entry to be there.
        if (m_open.size() > 1)
            m_open.pop_back();
    }
    void text(const QString &value) override { append(TextNode)->value = value; }
    // Declarations belong to the document whatever element is open. A second one replaces the
    // first.
    void xmlDeclaration(const QString &declaration) override { m_open.front()->xmlDecl = declaration; }
    void docType(const QString &declaration) override { m_open.front()->docTypeDecl = declaration; }

private:
    // Links the node directly instead of through Tree::insert, since a new node has no parent to
    // leave and cannot form a cycle.
    XmlNode *append(int type)
    {
        XmlNode *node = m_tree.newNode(type);
        XmlNode *parent = m_open.back();
        node->parent = parent;
        parent->children.push_back(node);
        // Matters when a document whose childNodes was read before is parsed again: that array
        // then fills with the new nodes.
        m_tree.refreshChildArray(parent);
        return node;
    }

    Tree &m_tree;
    // The path from the document, at the front, to the element now being filled, at the back.
    std::vector<XmlNode *> m_open;
    Object *m_idMap = nullptr;
};

// Undefined and null are caught before the conversion, so that they leave the field empty instead
// of naming a node by their text.
Value nameOrNull(Machine &machine, const Value &value)
{
    return value.isNullish() ? Value::null() : Value(machine.toString(value));
}

// Assigning undefined to nodeName or nodeValue left it as it was.
void assignName(Machine &machine, Value &field, const Value &value)
{
    // Null does clear the field, and an element whose nodeName was cleared is written without its
    // tag.
    if (!value.isUndefined())
        field = nameOrNull(machine, value);
}

// The part of a qualified name before (prefix) or after (local name) its colon.
Value namePart(const XmlNode *node, bool local)
{
    // Text nodes and documents have neither part, which is null and differs from the empty prefix
    // of a name without a colon.
    if (!node->name.isString())
        return Value::null();
    const QString &name = node->name.string();
    const qsizetype colon = name.indexOf(u':');
    // The first colon divides: "a:b:c" has the prefix "a" and the local name "b:c", while "item"
    // has the prefix "" and is its own local name.
    if (colon < 0)
        return local ? name : QString();
    return local ? name.mid(colon + 1) : name.left(colon);
}

// Defines a property on the prototype whose functions run only when the receiver is an XmlNode;
// otherwise reading gives undefined and writing does nothing. Without set, the property gets no
// setter. Both functions are copied into the closures, which outlive this call.
void defineAccessor(Machine &machine, Object *prototype, const QString &name,
                    std::function<Value(Machine &, XmlNode *)> get,
                    std::function<void(Machine &, XmlNode *, const Value &)> set = {})
{
    Property &property = prototype->properties().insert(name);
    property.flags = DontEnum | DontDelete;
    property.getter = machine.newFunction([get](Machine &m, Object *self, Arguments) -> Value {
        XmlNode *node = asNode(self);
        return node ? get(m, node) : Value();
    });
    if (set)
        property.setter = machine.newFunction([set](Machine &m, Object *self, Arguments arguments) -> Value {
            if (XmlNode *node = asNode(self))
                set(m, node, argument(arguments, 0));
            return Value();
        });
}

Value sibling(XmlNode *node, int step)
{
    if (!node->parent)
        return Value::null();
    const std::vector<XmlNode *> &siblings = node->parent->children;
    // Position plus step, checked against both ends: the first child steps back to -1 and the last
    // of three steps on to 3, and both give null.
    const auto at = std::find(siblings.begin(), siblings.end(), node) - siblings.begin() + step;
    return at >= 0 && at < qsizetype(siblings.size()) ? Value(siblings[size_t(at)]) : Value::null();
}

// The lambdas capture the shared pointer by value, which keeps the tree alive after installXml has
// returned.
void installNodeAccessors(Machine &machine, Object *prototype, const std::shared_ptr<Tree> &tree)
{
    defineAccessor(machine, prototype, QStringLiteral("nodeType"),
                   [](Machine &, XmlNode *node) { return Value(node->type); });
    defineAccessor(
        machine, prototype, QStringLiteral("nodeName"), [](Machine &, XmlNode *node) { return node->name; },
        [](Machine &m, XmlNode *node, const Value &value) { assignName(m, node->name, value); });
    defineAccessor(
        machine, prototype, QStringLiteral("nodeValue"), [](Machine &, XmlNode *node) { return node->value; },
        [](Machine &m, XmlNode *node, const Value &value) { assignName(m, node->value, value); });
    defineAccessor(machine, prototype, QStringLiteral("localName"),
                   [](Machine &, XmlNode *node) { return namePart(node, true); });
    defineAccessor(machine, prototype, QStringLiteral("prefix"),
                   [](Machine &, XmlNode *node) { return namePart(node, false); });
    defineAccessor(machine, prototype, QStringLiteral("namespaceURI"), [tree](Machine &, XmlNode *node) {
        const Value prefix = namePart(node, false);
        // A name without a prefix passes an empty string and so finds the default namespace. Only
        // a node without a name gives null here.
        return prefix.isString() ? tree->namespaceForPrefix(node, prefix.string()) : Value::null();
    });
    // Hands out the node's own object, so a script edits attributes by setting members on it, and
    // toString reads them from there.
    defineAccessor(machine, prototype, QStringLiteral("attributes"),
                   [](Machine &, XmlNode *node) { return Value(node->attributes); });
    defineAccessor(machine, prototype, QStringLiteral("childNodes"),
                   [tree](Machine &, XmlNode *node) { return Value(tree->childArray(node)); });
    defineAccessor(machine, prototype, QStringLiteral("parentNode"),
                   [](Machine &, XmlNode *node) { return node->parent ? Value(node->parent) : Value::null(); });
    defineAccessor(machine, prototype, QStringLiteral("firstChild"), [](Machine &, XmlNode *node) {
        return node->children.empty() ? Value::null() : Value(node->children.front());
    });
    defineAccessor(machine, prototype, QStringLiteral("lastChild"), [](Machine &, XmlNode *node) {
        return node->children.empty() ? Value::null() : Value(node->children.back());
    });
    defineAccessor(machine, prototype, QStringLiteral("nextSibling"),
                   [](Machine &, XmlNode *node) { return sibling(node, 1); });
    defineAccessor(machine, prototype, QStringLiteral("previousSibling"),
                   [](Machine &, XmlNode *node) { return sibling(node, -1); });
}

void installNodeMethods(Machine &machine, Object *prototype, const std::shared_ptr<Tree> &tree)
{
    machine.defineMethod(prototype, QStringLiteral("appendChild"), [tree](Machine &, Object *self, Arguments a) {
        XmlNode *parent = asNode(self);
        XmlNode *child = asNode(argument(a, 0));
        if (Tree::canAdopt(parent, child))
            tree->insert(parent, child, qsizetype(parent->children.size()));
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("insertBefore"), [tree](Machine &, Object *self, Arguments a) {
        XmlNode *parent = asNode(self);
        XmlNode *child = asNode(argument(a, 0));
        XmlNode *before = asNode(argument(a, 1));
        // Unlike in the DOM, a missing reference node does not append: nothing happens. The child
        // cannot be the reference node itself, since canAdopt refuses one already under this
        // parent.
        if (!Tree::canAdopt(parent, child) || !before || before->parent != parent)
            return Value();
        const auto at = std::find(parent->children.begin(), parent->children.end(), before);
        tree->insert(parent, child, at - parent->children.begin());
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("removeNode"), [tree](Machine &, Object *self, Arguments) {
        if (XmlNode *node = asNode(self))
            tree->detach(node);
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("cloneNode"), [tree](Machine &m, Object *self, Arguments a) {
        XmlNode *node = asNode(self);
        return node ? Value(tree->clone(node, m.toBoolean(argument(a, 0)))) : Value();
    });
    // A receiver that is not a node gives false, where the other methods give undefined.
    machine.defineMethod(prototype, QStringLiteral("hasChildNodes"), [](Machine &, Object *self, Arguments) {
        const XmlNode *node = asNode(self);
        return Value(node && !node->children.empty());
    });
    machine.defineMethod(prototype, QStringLiteral("toString"), [tree](Machine &, Object *self, Arguments) {
        XmlNode *node = asNode(self);
        return node ? Value(tree->toString(node)) : Value();
    });
    machine.defineMethod(prototype, QStringLiteral("getNamespaceForPrefix"),
                         [tree](Machine &m, Object *self, Arguments a) {
                             XmlNode *node = asNode(self);
                             return node ? tree->namespaceForPrefix(node, m.toString(argument(a, 0))) : Value();
                         });
    machine.defineMethod(prototype, QStringLiteral("getPrefixForNamespace"),
                         [tree](Machine &, Object *self, Arguments a) {
                             XmlNode *node = asNode(self);
                             return node ? tree->prefixForNamespace(node, argument(a, 0)) : Value();
                         });
}

// Replaces the document's children and declarations with those found in the source. Its attributes
// stay, and the id map is added to, not emptied.
void parseInto(Machine &machine, Tree &tree, XmlNode *document, const QString &source)
{
    tree.removeChildren(document);
    document->xmlDecl = Value();
    document->docTypeDecl = Value();
    // Read through the document, so the prototype's default of false applies until a script sets
    // its own. For text given to the constructor, only a value on the prototype can count, as the
    // script has no object to set it on yet.
    const bool ignoreWhite = machine.toBoolean(machine.getMember(document, QStringLiteral("ignoreWhite")));
    Object *idMap = machine.getMember(document, QStringLiteral("idMap")).object();
    TreeBuilder builder(tree, document, idMap);
    // The parser's result overwrites a status set by a script. Nodes built before an error stay in
    // the tree.
    document->status = int(xml::parse(source, ignoreWhite, builder));
}

void installDocumentMembers(Machine &machine, Object *prototype, const std::shared_ptr<Tree> &tree)
{
    defineAccessor(
        machine, prototype, QStringLiteral("status"), [](Machine &, XmlNode *node) { return Value(node->status); },
        [](Machine &m, XmlNode *node, const Value &value) { node->status = m.toInt32(value); });
    // Undefined removes the declaration here, whereas for nodeName it changes nothing.
    defineAccessor(
        machine, prototype, QStringLiteral("xmlDecl"), [](Machine &, XmlNode *node) { return node->xmlDecl; },
        [](Machine &m, XmlNode *node, const Value &value) {
            node->xmlDecl = value.isUndefined() ? value : Value(m.toString(value));
        });
    defineAccessor(
        machine, prototype, QStringLiteral("docTypeDecl"), [](Machine &, XmlNode *node) { return node->docTypeDecl; },
        [](Machine &m, XmlNode *node, const Value &value) {
            node->docTypeDecl = value.isUndefined() ? value : Value(m.toString(value));
        });
    prototype->define(QStringLiteral("contentType"), QStringLiteral("application/x-www-form-urlencoded"), DontEnum);
    prototype->define(QStringLiteral("ignoreWhite"), false, DontEnum);
    // The new element belongs to no tree until it is inserted. It has the XMLNode prototype, so it
    // lacks the document's own methods.
    machine.defineMethod(prototype, QStringLiteral("createElement"), [tree](Machine &m, Object *, Arguments a) {
        XmlNode *node = tree->newNode(ElementNode);
        node->name = m.toString(argument(a, 0));
        return Value(node);
    });
    machine.defineMethod(prototype, QStringLiteral("createTextNode"), [tree](Machine &m, Object *, Arguments a) {
        XmlNode *node = tree->newNode(TextNode);
        node->value = m.toString(argument(a, 0));
        return Value(node);
    });
    // Returns undefined even when parsing fails; a script finds the outcome in status.
    machine.defineMethod(prototype, QStringLiteral("parseXML"), [tree](Machine &m, Object *self, Arguments a) {
        if (XmlNode *document = asNode(self))
            parseInto(m, *tree, document, m.toString(argument(a, 0)));
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("getBytesLoaded"), [](Machine &m, Object *self, Arguments) {
        return m.getMember(self, QStringLiteral("_bytesLoaded"));
    });
    machine.defineMethod(prototype, QStringLiteral("getBytesTotal"), [](Machine &m, Object *self, Arguments) {
        return m.getMember(self, QStringLiteral("_bytesTotal"));
    });
    // An empty default, so that onData has something to call when the script sets no handler.
    machine.defineMethod(prototype, QStringLiteral("onLoad"), [](Machine &, Object *, Arguments) { return Value(); });
    // What a load hands over: parsed when there is text, a failure when there is none.
    machine.defineMethod(prototype, QStringLiteral("onData"), [](Machine &m, Object *self, Arguments a) {
        const Value source = argument(a, 0);
        if (!self)
            return Value();
        // Only undefined means failure. An empty string is still parsed.
        if (source.isUndefined()) {
            self->define(QStringLiteral("loaded"), false);
            const Value failed[] = {false};
            m.callMethod(self, QStringLiteral("onLoad"), failed);
            return Value();
        }
        const Value text[] = {source};
        // Called by name, so a script's own parseXML takes effect.
        m.callMethod(self, QStringLiteral("parseXML"), text);
        // Set before onLoad so that the handler can read it. It means that text arrived, not that
        // it was well formed: after a parse error onLoad still gets true, and status tells the
        // difference.
        self->define(QStringLiteral("loaded"), true);
        const Value succeeded[] = {true};
        m.callMethod(self, QStringLiteral("onLoad"), succeeded);
        return Value();
    });
}

} // namespace

void installXml(Machine &machine)
{
    Object *nodePrototype = machine.newObject();
    // The tree's pointer alone would not stop the prototype from being collected if a script
    // dropped XMLNode.
    machine.keepAlive(nodePrototype);
    auto tree = std::make_shared<Tree>(machine, nodePrototype);
    installNodeAccessors(machine, nodePrototype, tree);
    installNodeMethods(machine, nodePrototype, tree);
    // Serves for both functions of the class, so a node results with or without new.
    const auto makeNode = [tree](Machine &m, Object *, Arguments a) -> Value {
        const int type = m.toInt32(argument(a, 0));
        XmlNode *node = tree->newNode(type);
        // For type 1 the text is the element's name, for another type the node's value: (3, "hi")
        // makes a text node holding "hi".
        const Value text = argument(a, 1);
        (type == ElementNode ? node->name : node->value) = nameOrNull(m, text);
        return node;
    };
    machine.global()->define(QStringLiteral("XMLNode"), machine.newClass(nodePrototype, makeNode, makeNode), DontEnum);

    // Derives from the node prototype, so a document also has the accessors and methods of a node.
    Object *documentPrototype = machine.newObject(nodePrototype);
    installDocumentMembers(machine, documentPrototype, tree);
    const auto makeDocument = [tree, documentPrototype](Machine &m, Object *, Arguments a) -> Value {
        XmlNode *document = tree->newNode(ElementNode, documentPrototype);
        // Must exist before parseInto, which looks it up to record the ids.
        document->define(QStringLiteral("idMap"), m.newObject(), DontEnum);
        const Value source = argument(a, 0);
        if (!source.isUndefined())
            parseInto(m, *tree, document, m.toString(source));
        return document;
    };
    machine.global()->define(QStringLiteral("XML"), machine.newClass(documentPrototype, makeDocument, makeDocument),
                             DontEnum);
}

} // namespace avm1::builtins
