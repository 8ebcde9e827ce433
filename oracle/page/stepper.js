"use strict";

// Runs before the host page's own scripts. The engine's clock, its frame loop and its sound output
// are replaced by ones that move only when the stepper below says so, so that a movie plays the
// same frames with the same timers on every run, however slow the machine.
(() => {
    const realNow = performance.now.bind(performance);
    // The clock the engine sees: frozen between steps, so preloading and timers depend on the frame
    // count alone. A script stuck in a loop sees time move after a while, or it would never reach
    // the engine's own time limit.
    const clock = { now: 0, stepStartedAt: null };
    const runawayAfterMs = 2000;
    performance.now = () => {
        const late = clock.stepStartedAt === null ? 0 : realNow() - clock.stepStartedAt - runawayAfterMs;
        return clock.now + Math.max(0, late);
    };

    // The date follows the same clock, from a fixed moment: the engine seeds the movie's random
    // numbers from it, and a movie may show it.
    const RealDate = Date;
    const clockStartsAt = RealDate.UTC(2010, 0, 1);
    window.Date = class extends RealDate {
        constructor(...args) {
            if (args.length)
                super(...args);
            else
                super(clockStartsAt + clock.now);
        }
        static now() { return clockStartsAt + clock.now; }
    };

    // The pictures are read from the canvas after the frame that drew them; a WebGL canvas keeps
    // its drawing only when asked to.
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        const kept = type === "webgl" || type === "webgl2" ? { ...attributes, preserveDrawingBuffer: true } : attributes;
        return getContext.call(this, type, kept);
    };

    let nextFrameRequest = 1;
    const frameRequests = new Map();
    window.requestAnimationFrame = callback => {
        frameRequests.set(nextFrameRequest, callback);
        return nextFrameRequest++;
    };
    window.cancelAnimationFrame = id => frameRequests.delete(id);

    // Sound goes nowhere. The engine's mixer is still asked for each block as the block would have
    // finished playing. The engine nudges its frame clock towards a stream sound's position once they
    // differ by more than one block; at this rate a block lasts a second, and at a second's
    // difference the engine restarts the sound instead, so the sound never moves the frames.
    const blockFrames = 4096;
    class SilentBuffer {
        constructor(channels, length, sampleRate) {
            this.numberOfChannels = channels;
            this.length = length;
            this.sampleRate = sampleRate;
            this.duration = length / sampleRate;
            this.channels = Array.from({ length: channels }, () => new Float32Array(length));
        }
        getChannelData(channel) { return this.channels[channel]; }
        copyToChannel(source, channel, offset = 0) { this.channels[channel].set(source, offset); }
        copyFromChannel(target, channel, offset = 0) { target.set(this.channels[channel].subarray(offset)); }
    }

    class SilentSource extends EventTarget {
        constructor(context) {
            super();
            this.context = context;
            this.buffer = null;
            this.onended = null;
        }
        connect(target) { return target; }
        disconnect() {}
        start(when = 0) {
            const duration = this.buffer ? this.buffer.duration : 0;
            const begin = Math.max(when, this.context.currentTime);
            this.context.scheduled.push({ source: this, due: begin + duration });
        }
        stop() { this.context.scheduled = this.context.scheduled.filter(entry => entry.source !== this); }
    }

    const contexts = [];
    class SteppedAudioContext extends EventTarget {
        constructor() {
            super();
            this.sampleRate = blockFrames;
            this.state = "running";
            this.onstatechange = null;
            this.destination = { channelCount: 2, maxChannelCount: 2 };
            this.baseLatency = 0;
            this.outputLatency = 0;
            this.createdAt = clock.now;
            this.scheduled = [];
            contexts.push(this);
        }
        get currentTime() { return (clock.now - this.createdAt) / 1000; }
        createBuffer(channels, length, sampleRate) { return new SilentBuffer(channels, length, sampleRate); }
        createBufferSource() { return new SilentSource(this); }
        setState(state) {
            if (this.state === state || this.state === "closed")
                return Promise.resolve();
            this.state = state;
            if (this.onstatechange)
                this.onstatechange(new Event("statechange"));
            this.dispatchEvent(new Event("statechange"));
            return Promise.resolve();
        }
        resume() { return this.setState("running"); }
        suspend() { return this.setState("suspended"); }
        close() { return this.setState("closed"); }
        deliver() {
            if (this.state !== "running")
                return;
            for (;;) {
                const now = this.currentTime;
                this.scheduled.sort((a, b) => a.due - b.due);
                if (!this.scheduled.length || this.scheduled[0].due > now)
                    return;
                const { source } = this.scheduled.shift();
                if (source.onended)
                    source.onended(new Event("ended"));
                source.dispatchEvent(new Event("ended"));
            }
        }
    }
    window.AudioContext = SteppedAudioContext;
    window.webkitAudioContext = SteppedAudioContext;

    // Requests the engine makes for the movie's files; a step waits until they have arrived.
    let pendingRequests = 0;
    document.addEventListener("DOMContentLoaded", () => {
        const pageFetch = window.fetch;
        window.fetch = (...args) => {
            ++pendingRequests;
            if (session.logFetch) {
                try {
                    logFetch(args[0], args[1] || {});
                } catch (error) {
                    session.traces.push(`Navigator::fetch: not logged: ${error}`);
                }
            }
            const reply = fromServedFolder(pageFetch, args[0], args[1]);
            reply.then(() => --pendingRequests, () => --pendingRequests);
            return reply;
        };
    });

    // A file: address stands for the folder served in its place; the engine is told the address it asked for.
    function fromServedFolder(pageFetch, resource, init) {
        const fileRoot = "file:///";
        // Read without making a request of it: that would take the body of a request given.
        const url = resource instanceof Request ? resource.url : new URL(String(resource), document.baseURI).href;
        if (!session.servedFolder || !url.startsWith(fileRoot))
            return pageFetch(resource, init);
        const served = new Request(session.servedFolder + url.slice(fileRoot.length), new Request(resource, init));
        return pageFetch(served).then(response => {
            const named = new Response(response.body, response);
            Object.defineProperty(named, "url", { value: url });
            return named;
        });
    }

    // A fetch as the engine's own test harness logs it: the address as the movie gave it, relative
    // to the movie's folder, then the method and any body. A request's body is read later: its
    // place in the log is kept until it is.
    function logFetch(resource, init) {
        // A copy, so that the engine's own request keeps its body.
        const request = resource instanceof Request ? resource.clone() : new Request(resource, init);
        const url = request.url;
        // The movie's own file is the player's load, not the movie's.
        if (url === new URL(session.movieUrl, document.baseURI).href)
            return;
        const folder = session.movieFolder;
        const entry = { lines: ["Navigator::fetch:", `  URL: ${folder && url.startsWith(folder) ? url.slice(folder.length) : url}`,
                                `  Method: ${request.method}`], ready: false };
        session.traces.push(entry);
        request.arrayBuffer().then(buffer => {
            const bytes = new Uint8Array(buffer);
            const type = request.headers.get("Content-Type");
            if (request.method !== "GET" && request.method !== "HEAD" && type !== null) {
                entry.lines.push(`  Mime-Type: ${type}`);
                entry.lines.push(type === "application/x-www-form-urlencoded"
                    ? `  Body: ${new TextDecoder().decode(bytes)}`
                    : `  Body: [${[...bytes].map(b => b.toString(16).toUpperCase().padStart(2, "0")).join(", ")}]`);
            }
        }, () => {}).finally(() => { entry.ready = true; });
    }

    // An address the movie opens, logged as the tests' harness logs it instead of opening it.
    const pageOpen = window.open.bind(window);
    window.open = (url, target, ...rest) => {
        if (!session.logFetch)
            return pageOpen(url, target, ...rest);
        session.traces.push("Navigator::navigate_to_url:", `  URL: ${url}`, `  Target: ${target || ""}`);
        return null;
    };

    // The traces up to the first fetch whose body is still being read, taken from the log.
    function takeTraces() {
        const taken = [];
        while (session.traces.length) {
            const entry = session.traces[0];
            if (typeof entry === "string")
                taken.push(entry);
            else if (entry.ready)
                taken.push(...entry.lines);
            else
                break;
            session.traces.shift();
        }
        return taken;
    }

    const yieldToPage = () => new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
    });

    async function settle() {
        for (let quiet = 0; quiet < 3;) {
            await yieldToPage();
            quiet = pendingRequests ? 0 : quiet + 1;
        }
    }

    // How many steps the movie may take to appear once its file has arrived, and how many steps
    // may pass without a frame once it has: only a movie that replaced the stepping movie (a load
    // into level 0) or emptied level 1 gets there.
    const startSteps = 100;
    const lostSteps = 50;

    const session = {
        player: null,
        logFetch: false,
        movieFolder: "",
        movieUrl: "",
        servedFolder: "",
        input: [],
        typed: null,
        clipboard: "",
        held: new Set(),
        phase: "idle",
        error: "",
        metadata: null,
        marker: "",
        markersThisStep: [],
        shown: 0,
        steps: 0,
        frameMs: 0,
        traces: [],
        captures: [],
    };

    function shadow(selector) {
        return session.player && session.player.shadowRoot ? session.player.shadowRoot.querySelector(selector) : null;
    }

    function fail(message) {
        if (session.phase !== "failed") {
            session.phase = "failed";
            session.error = message;
        }
    }

    function panicText() {
        const details = shadow("#panic-details-content textarea");
        const title = shadow("#panic-title");
        const body = shadow("#panic-body");
        const text = (details && details.value) || [title && title.textContent, body && body.textContent].join(" ");
        const message = /Error message: *(.*)/.exec(text);
        return (message ? message[1] : text).trim().split("\n")[0];
    }

    function newPlayer() {
        if (session.player)
            session.player.remove();
        // Nothing of the previous player may run in the next one's steps.
        frameRequests.clear();
        contexts.length = 0;
        const player = session.player = window.RufflePlayer.newest().createPlayer();
        document.body.appendChild(player);
        new MutationObserver(() => {
            const button = shadow("#play-button");
            if (button)
                button.style.display = "none";
            if (shadow("#panic"))
                fail(panicText() || "the engine gave up on the movie");
        }).observe(player.shadowRoot, { childList: true, subtree: true });
        return player;
    }

    async function probe(options) {
        session.phase = "probing";
        const player = newPlayer();
        const metadata = new Promise(resolve => player.addEventListener("loadedmetadata", resolve, { once: true }));
        try {
            await player.ruffle().load({ ...options, autoplay: "off" });
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
            return;
        }
        while (session.phase === "probing" && !player.ruffle().metadata) {
            await Promise.race([metadata, new Promise(resolve => setTimeout(resolve, 20))]);
        }
        if (session.phase !== "probing")
            return;
        session.metadata = player.ruffle().metadata;
        player.remove();
        session.player = null;
        session.phase = "probed";
    }

    function onTrace(message) {
        const text = String(message);
        if (text.startsWith(session.marker))
            session.markersThisStep.push(text.slice(session.marker.length));
        else
            session.traces.push(text);
    }

    function step() {
        const callbacks = [...frameRequests.values()];
        frameRequests.clear();
        if (!callbacks.length) {
            fail("the engine stopped playing the movie");
            return;
        }
        ++session.steps;
        // A hair past the frame's time, so that rounding never leaves a step just short of a frame.
        clock.now = session.steps * session.frameMs + 0.001;
        for (const context of contexts)
            context.deliver();
        session.markersThisStep = [];
        clock.stepStartedAt = realNow();
        try {
            for (const callback of callbacks)
                callback(clock.now);
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
        } finally {
            clock.stepStartedAt = null;
        }
    }

    // Runs the engine's frame callbacks again on the same clock: no frame runs, but what the
    // injected input changed is drawn.
    function redraw() {
        const callbacks = [...frameRequests.values()];
        frameRequests.clear();
        for (const callback of callbacks)
            callback(clock.now);
    }

    // The stage point (pixels) where it shows in the canvas: the whole stage fitted and centred.
    function clientPoint(canvas, [x, y]) {
        const rect = canvas.getBoundingClientRect();
        const scale = Math.min(rect.width / session.metadata.width, rect.height / session.metadata.height);
        return {
            clientX: rect.left + (rect.width - session.metadata.width * scale) / 2 + x * scale,
            clientY: rect.top + (rect.height - session.metadata.height * scale) / 2 + y * scale,
        };
    }

    const buttonNumbers = { Left: 0, Middle: 1, Right: 2 };
    const buttonBits = { Left: 1, Middle: 4, Right: 2 };
    let buttonsDown = 0;

    function pointer(canvas, type, event) {
        const button = event.btn ? buttonNumbers[event.btn] : -1;
        if (type === "pointerdown")
            buttonsDown |= buttonBits[event.btn];
        else if (type === "pointerup")
            buttonsDown &= ~buttonBits[event.btn];
        canvas.dispatchEvent(new PointerEvent(type, {
            ...clientPoint(canvas, event.pos), button, buttons: buttonsDown, pointerId: 1, pointerType: "mouse",
            isPrimary: true, bubbles: true, cancelable: true, composed: true,
        }));
    }

    function keyboard(type, key, code) {
        const held = session.held;
        window.dispatchEvent(new KeyboardEvent(type, {
            key, code, ctrlKey: held.has("Control"), shiftKey: held.has("Shift"), altKey: held.has("Alt"),
            bubbles: true, cancelable: true,
        }));
    }

    // What a key press makes the engine type or edit on its own, as the web engine derives it.
    function typedBy(key, control) {
        if (key.length === 1)
            return control ? { a: "SelectAll", c: "Copy", v: "Paste", x: "Cut" }[key.toLowerCase()] || null : key;
        const shift = session.held.has("Shift");
        const named = {
            Enter: "Enter", Delete: "Delete", Backspace: "Backspace",
            ArrowLeft: shift ? "SelectLeft" : "MoveLeft", ArrowRight: shift ? "SelectRight" : "MoveRight",
            Home: shift ? "SelectLeftLine" : "MoveLeftLine", End: shift ? "SelectRightLine" : "MoveRightLine",
        };
        return named[key] || null;
    }

    // The characters a key may type on its own.
    function ownText(key) {
        const named = { Tab: "\t", Enter: "\r\n", Backspace: "\b", Delete: "\u007f", Escape: "\u001b" };
        return key.length === 1 ? key : named[key] || "";
    }

    // The key presses that make the engine type a character or make an edit it has no key for.
    const controlKeys = {
        SelectAll: ["a", true], Copy: ["c", true], Paste: ["v", true], Cut: ["x", true], Enter: ["Enter"],
        Delete: ["Delete"], Backspace: ["Backspace"], MoveLeft: ["ArrowLeft"], MoveRight: ["ArrowRight"],
        MoveLeftLine: ["Home"], MoveRightLine: ["End"],
    };

    function paste() {
        const data = new DataTransfer();
        data.setData("text/plain", session.clipboard);
        window.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }

    function inject(canvas, batch) {
        let previous = null;
        for (const [index, event] of batch.entries()) {
            const typed = session.typed;
            session.typed = null;
            const before = previous;
            previous = event;
            switch (event.type) {
            case "MouseMove": pointer(canvas, "pointermove", event); break;
            case "MouseDown": pointer(canvas, "pointerdown", event); break;
            case "MouseUp": pointer(canvas, "pointerup", event); break;
            case "MouseWheel":
                canvas.dispatchEvent(new WheelEvent("wheel", {
                    deltaY: -(event.lines ?? event.pixels), deltaMode: event.lines !== undefined ? 1 : 0,
                    bubbles: true, cancelable: true, composed: true,
                }));
                break;
            case "KeyDown":
                if (["Control", "Shift", "Alt"].includes(event.key))
                    session.held.add(event.key);
                const next = batch[index + 1];
                // A key whose character the keyboard layout changes types what follows it instead.
                const key = event.key.length === 1 && next && next.type === "TextInput" ? next.text : event.key;
                session.typed = typedBy(key, session.held.has("Control"));
                keyboard("keydown", key, event.code);
                if (session.typed === "Paste")
                    paste();
                break;
            case "KeyUp":
                session.held.delete(event.key);
                keyboard("keyup", event.key, event.code);
                break;
            case "TextInput":
            case "TextControl":
                // What follows a key press may be that key's text or edit: the web engine makes it
                // with the key, or, for a key such as Tab that it types nothing for, the movie
                // never sees it.
                if (typed === event.text || (before && before.type === "KeyDown" && ownText(before.key).includes(event.text)))
                    break;
                if (event.type === "TextInput") {
                    keyboard("keydown", event.text, "");
                } else if (controlKeys[event.text]) {
                    const [key, control] = controlKeys[event.text];
                    const held = session.held;
                    session.held = new Set(control ? ["Control"] : []);
                    keyboard("keydown", key, "");
                    session.held = held;
                    if (event.text === "Paste")
                        paste();
                }
                break;
            case "SetClipboardText": session.clipboard = event.text; break;
            // The engine hears the player's focus come and go, not the window's.
            case "FocusGained": canvas.dispatchEvent(new FocusEvent("focusin", { bubbles: true, composed: true })); break;
            case "FocusLost": canvas.dispatchEvent(new FocusEvent("focusout", { bubbles: true, composed: true })); break;
            }
        }
    }

    // The player takes keys once it has been clicked, as a person would first click it.
    function giveFocus(canvas) {
        const target = canvas.parentElement || canvas;
        target.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, composed: true, isPrimary: true }));
    }

    function framesShownThisStep() {
        return session.markersThisStep.filter(value => /^[0-9]+$/.test(value) && Number(value) > 0).length;
    }

    // With a stepping movie, the frames shown are counted from its markers; a movie played as
    // it is shows one frame in each step that begins with the movie in the engine.
    async function play(options, wrapperBase64, marker, frames, input, logFetch, movieUrl, servedFolder) {
        Object.assign(session, { phase: "playing", shown: 0, steps: 0, traces: [], captures: [], input, logFetch,
                                 servedFolder });
        session.movieFolder = options.base || "";
        session.movieUrl = movieUrl;
        clock.now = 0;
        session.marker = marker;
        session.frameMs = 1000 / session.metadata.frameRate;
        const player = newPlayer();
        const load = wrapperBase64
            ? { data: Uint8Array.from(atob(wrapperBase64), c => c.charCodeAt(0)), swfFileName: "frames.swf" }
            : {};
        try {
            await player.ruffle().load({ ...options, ...load, autoplay: "on" });
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
            return;
        }
        player.ruffle().traceObserver = onTrace;
        let waited = 0;
        let sinceFrame = 0;
        for (const frame of frames) {
            while (session.phase === "playing" && session.shown < frame) {
                await settle();
                const movieArrived = !!player.ruffle().metadata;
                step();
                // As the tests' harness runs the loads a frame started before the frame's input,
                // they get the same chance to arrive before the next event.
                await settle();
                const shownNow = wrapperBase64 ? framesShownThisStep() : Number(movieArrived);
                if (shownNow > 1)
                    fail("the engine ran two frames in one step");
                session.shown += shownNow;
                if (shownNow && session.input.length) {
                    const canvas = shadow("canvas");
                    if (canvas) {
                        if (session.shown === 1)
                            giveFocus(canvas);
                        inject(canvas, session.input[session.shown - 1] || []);
                        redraw();
                    }
                }
                sinceFrame = shownNow ? 0 : sinceFrame + 1;
                if (!session.shown && ++waited > startSteps && !pendingRequests)
                    fail("the movie did not start");
                else if (session.shown && sinceFrame > lostSteps)
                    session.phase = "lost";
            }
            if (session.phase !== "playing")
                return;
            const canvas = shadow("canvas");
            if (!canvas) {
                fail("the engine shows no picture");
                return;
            }
            session.captures.push({ frame, png: canvas.toDataURL("image/png") });
        }
        session.phase = "done";
    }

    window.zafrelFrames = {
        probe(options) { probe(options); },
        play(options, wrapperBase64, marker, frames, input, logFetch, movieUrl, servedFolder) {
            play(options, wrapperBase64, marker, frames, input, logFetch, movieUrl, servedFolder);
        },
        // What happened since the last call: the state, and the traces and pictures it produced.
        take() {
            const report = {
                phase: session.phase,
                error: session.error,
                metadata: session.metadata,
                shown: session.shown,
                steps: session.steps,
                // As JSON text: the page's answer reaches the program with line breaks in its
                // strings escaped, which would make a "\n" of the movie's own indistinguishable.
                traces: JSON.stringify(takeTraces()),
                captures: session.captures,
            };
            session.captures = [];
            return report;
        },
    };
})();
