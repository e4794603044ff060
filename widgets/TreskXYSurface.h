#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskXYModulator.h"

#include <memory>
#include <optional>

/** The XY pad (uiXYSurface): a point dragged over a surface whose position
    drives two other modulators of the panel, X across and Y down, chosen
    in its right-click menu. The surface's own modulator carries no value. */
class TreskXYSurface : public TreskComponent,
                       private juce::AsyncUpdater
{
public:
    explicit TreskXYSurface (TreskModulator& owner);
    ~TreskXYSurface() override;

    void setComponentValue (double, bool = false) override {}
    double getComponentValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    double getComponentMaxValue() override { return 1.0; }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** A surface made outside a panel load counts as restored once its own
        restore ends: no notice of its modulator's restore follows then. */
    void restoreState (const juce::ValueTree& savedState) override;

    /** The destinations are looked up and the point placed on their values
        once the load has ended: the values of later modulators, and those
        of the panel's stored program, are all in by then. */
    void modulatorStateRestored() override;
    void reloadResources (juce::Array<TreskPanelResource*> resources) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==========================================================================
    /** The values of the point's position on each axis. */
    int getValueX() const;
    int getValueY() const;

    /** "X=" and the X value, " Y=" and the Y value. */
    juce::String getLabelText() const;

    /** One axis: the value of a centre position (from the widget's edge) on
        content of that size; 0 when the size or the maximum is 0. */
    static int valueForPosition (int position, int size, double maximum, bool flip);

    /** One axis: the centre that maps back to the value; the content's edge
        when the size or the maximum is 0. */
    static int positionForValue (double value, int size, double maximum, bool flip, int edge);

    /** Hands the values to the destinations, X first, keeps the point's
        position in uiXYSurfacePointPosition once the surface is restored, and
        repaints. */
    void pointMoved();

    /** The context menu: flips and the destinations of both axes. */
    juce::PopupMenu createMenu();
    void handleMenuResult (int result);

    TreskXYModulator& getPoint() noexcept { return *point; }
    TreskModulator* getDestinationX() const { return destinationX.get(); }
    TreskModulator* getDestinationY() const { return destinationY.get(); }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    juce::Rectangle<int> getContentRect() const noexcept { return contentRect; }
    bool isRestored() const noexcept { return restored; }

    /** The surface's own work: its background image, and its destinations
        with the point placed on them. */
    enum SurfaceWork : juce::uint32
    {
        workBackgroundImage = firstWidgetWork << 0,
        workDestinations = firstWidgetWork << 1
    };

protected:
    void performWork (juce::uint32 work) override;

private:
    void handleAsyncUpdate() override;
    void loadBackgroundImage();
    void resolveDestinations();

    /** The point's top-left corner kept in the tree, when it holds one. */
    std::optional<juce::Point<int>> savedPointPosition() const;
    void showMenu();
    double maximumX() const;
    double maximumY() const;
    const juce::Image& rulerTile (int grain, juce::Colour colour);

    juce::Image backgroundImage;
    juce::WeakReference<TreskModulator> destinationX, destinationY;
    bool restored = false;
    bool keepingPosition = false;
    juce::Rectangle<int> contentRect;
    juce::StringArray modulatorNames;
    std::unique_ptr<TreskXYModulator> point;

    juce::Image tile;
    int tileGrain = 0;
    juce::Colour tileColour;

    JUCE_DECLARE_NON_COPYABLE (TreskXYSurface)
};
