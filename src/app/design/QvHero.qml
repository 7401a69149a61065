import QtQuick

// Marks `source` as a shared element: when a page stack changes pages and both pages hold a hero
// with the same non-empty tag, the element flies from one place to the other. `kind` picks how the
// flight is drawn ("capsule", "wallpaper" or a plain cross-fade).
Item {
    id: root

    property string tag: ""
    property string kind: ""
    property Item source: null
    // Corner radii of a wallpaper flight where it leaves a page opening over it, and where it lands
    // on a page that opens.
    property real flightFromRadius: 0
    property real flightToRadius: 0

    objectName: "qvHero"
}
