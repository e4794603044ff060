#include "properties/TreskPropertyValueSource.h"

#include "panel/TreskPanelUndoManager.h"

#include <memory>
#include <vector>

// A tree tells its listeners of every change below it too, so a listener per
// value would make each change anywhere in a panel call every row showing
// one of its properties. The values of one tree share one listener instead.
class TreskPropertyValueSource::TreeValues : private juce::ValueTree::Listener
{
public:
    static void add (TreskPropertyValueSource& value)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        auto& all = registry();
        for (auto& shared : all)
        {
            if (shared->tree == value.tree)
            {
                shared->values.push_back (&value);
                return;
            }
        }

        all.push_back (std::make_unique<TreeValues> (value.tree));
        all.back()->values.push_back (&value);
    }

    static void remove (TreskPropertyValueSource& value)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        auto& all = registry();
        for (auto it = all.begin(); it != all.end(); ++it)
        {
            auto& values = (*it)->values;
            for (auto v = values.begin(); v != values.end(); ++v)
            {
                if (*v != &value)
                    continue;

                values.erase (v);
                if (values.empty())
                    all.erase (it);
                return;
            }
        }
    }

    explicit TreeValues (const juce::ValueTree& t) : tree (t) { tree.addListener (this); }
    ~TreeValues() override { tree.removeListener (this); }

private:
    static std::vector<std::unique_ptr<TreeValues>>& registry()
    {
        // Never destroyed: a value may go after static destruction began.
        static auto& all = *new std::vector<std::unique_ptr<TreeValues>>();
        return all;
    }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty) override
    {
        if (changed != tree)
            return;

        // Listeners hear of the change later, so none is added or removed here.
        for (auto* value : values)
            if (value->property == changedProperty)
                value->sendChangeMessage (false);
    }

    juce::ValueTree tree;
    std::vector<TreskPropertyValueSource*> values;

    JUCE_DECLARE_NON_COPYABLE (TreeValues)
};

TreskPropertyValueSource::TreskPropertyValueSource (const juce::ValueTree& t, const juce::Identifier& p,
                                                    TreskPanelUndoManager* um)
    : tree (t), property (p), undoManager (um)
{
    TreeValues::add (*this);
}

TreskPropertyValueSource::~TreskPropertyValueSource()
{
    TreeValues::remove (*this);
}

juce::var TreskPropertyValueSource::getValue() const
{
    return tree[property];
}

void TreskPropertyValueSource::setValue (const juce::var& newValue)
{
    // The tree ignores a write of the same value: no empty step either.
    if (tree[property] == newValue)
        return;

    if (undoManager != nullptr && (ownSteps > 0 || ! undoManager->isGestureOpen()))
        undoManager->beginNewTransaction (property.toString());

    tree.setProperty (property, newValue, undoManager);
}
