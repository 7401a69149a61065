import QtQuick
import Quorvane.Design

// Pages on top of each other. `push` opens a page with the design system's page route: a slight
// slide and fade, or for the live-session viewer (`isStream`) a fade and scale from 0.92. Shared
// elements (QvHero) of the two pages fly between them, and every hero of the page being covered
// learns how far the cover has come. Under reduced motion pages change at once.
//
// `base`, when set, is the bottom page: an item laid out elsewhere (usually behind the stack),
// which the stack hides while a page covers it.
Item {
    id: stack

    property Item base: null
    property var pages: base ? [base] : []
    property var streams: base ? [false] : []
    readonly property int depth: pages.length
    readonly property Item currentPage: pages.length > 0 ? pages[pages.length - 1] : null
    // 0..1 while a page covers the one below it.
    property real coverProgress: 0
    property bool busy: transition.running

    function push(component, properties, isStream) {
        const page = component.createObject(stack, properties || {})
        if (!page)
            return null
        page.width = Qt.binding(() => stack.width)
        page.height = Qt.binding(() => stack.height)
        const below = currentPage
        pages = pages.concat([page])
        streams = streams.concat([isStream === true])
        run(page, below, true, isStream === true)
        return page
    }

    function pop() {
        if (pages.length < 2)
            return
        const page = pages[pages.length - 1]
        const below = pages[pages.length - 2]
        const isStream = streams[streams.length - 1]
        pages = pages.slice(0, pages.length - 1)
        streams = streams.slice(0, streams.length - 1)
        below.visible = true
        run(page, below, false, isStream)
    }

    // Every hero of `item`, tagged or not.
    function allHeroesOf(item, into) {
        if (!item)
            return into
        if (item.objectName === "qvHero")
            into.push(item)
        for (let i = 0; i < item.children.length; ++i)
            allHeroesOf(item.children[i], into)
        return into
    }

    function heroesOf(item) {
        const tagged = {}
        for (const hero of allHeroesOf(item, [])) {
            if (hero.tag !== "" && hero.source)
                tagged[hero.tag] = hero
        }
        return tagged
    }

    function cover(heroes, value) {
        for (const hero of heroes)
            hero.cover = value
    }

    function run(top, below, opening, isStream) {
        transition.stop()
        endFlights()
        transition.covered = allHeroesOf(below, [])
        if (AppTheme.reducedMotion) {
            top.opacity = 1
            top.scale = 1
            top.x = 0
            finish(top, below, opening)
            return
        }
        transition.top = top
        transition.below = below
        transition.opening = opening
        transition.isStream = isStream
        transition.duration = isStream ? (opening ? 240 : 200) : (opening ? 180 : 160)
        const from = heroesOf(opening ? below : top)
        const to = heroesOf(opening ? top : below)
        const matched = []
        for (const tag in from) {
            if (to[tag] !== undefined)
                matched.push({ tag: tag, fromHero: from[tag], toHero: to[tag] })
        }
        startFlights(matched, opening)
        // The page starts where the route starts, also when the last route ended on the same value.
        transition.place(opening ? 0 : 1)
        transition.restart()
    }

    function finish(top, below, opening) {
        coverProgress = opening ? 1 : 0
        cover(transition.covered, coverProgress)
        transition.covered = []
        if (opening) {
            if (below)
                below.visible = false
        } else {
            top.destroy()
        }
        endFlights()
    }

    NumberAnimation {
        id: transition

        property Item top: null
        property Item below: null
        property bool opening: true
        property bool isStream: false
        property var covered: []
        property real value: 0

        function place(at) {
            const curved = opening ? QvMotion.enter(at) : isStream ? QvMotion.easeInCubic(at) : QvMotion.easeIn(at)
            if (!top)
                return
            top.opacity = curved
            if (isStream)
                top.scale = 0.92 + 0.08 * curved
            else
                top.x = (1 - curved) * 0.015 * stack.width
            stack.coverProgress = at
            stack.cover(covered, at)
            for (const flight of stack.flightList)
                flight.progress = opening ? at : 1 - at
        }

        target: transition
        property: "value"
        from: opening ? 0 : 1
        to: opening ? 1 : 0
        onValueChanged: place(value)
        onFinished: stack.finish(top, below, opening)
    }

    property var flightList: []

    Component {
        id: flightType
        QvHeroFlight {}
    }

    function startFlights(matched, opening) {
        const made = []
        for (const pair of matched)
            made.push(flightType.createObject(stack, { z: 1000, fromItem: pair.fromHero, toItem: pair.toHero, stackItem: stack, opening: opening }))
        flightList = made
    }

    function endFlights() {
        for (const flight of flightList)
            flight.destroy()
        flightList = []
    }
}
