import QtQuick

// Marks `source` as a shared element: when a page stack changes pages and both pages hold a hero
// with the same non-empty tag, the element flies from one place to the other. `kind` picks how the
// flight is drawn ("capsule", "wallpaper" or a plain cross-fade). An untagged hero takes part in
// no flight but still learns of pages covering its own.
Item {
    id: root

    property string tag: ""
    property string kind: ""
    property Item source: null
    // Corner radii of a wallpaper flight where it leaves a page opening over it, and where it lands
    // on a page that opens.
    property real flightFromRadius: 0
    property real flightToRadius: 0
    // A wallpaper flight draws this device's wallpaper afresh at the flying rectangle's size,
    // rather than stretching either end's picture.
    property var device: null
    // 0..1 while another page covers the one that holds this hero; set by the page stack.
    property real cover: 0

    objectName: "qvHero"
}
