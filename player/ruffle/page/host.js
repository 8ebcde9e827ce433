"use strict";

// A player built ahead of its movie asks for an address of its own; that request waits until the
// window names the movie, then fetches the movie in its place.
const awaitedMovies = (() => {
    const named = new Map();
    let count = 0;
    return {
        // The address to give a player; the function that names its movie.
        add() {
            const url = new URL(`awaited-movie-${++count}`, location.href).href;
            let name = null;
            named.set(url, new Promise(resolve => { name = resolve; }));
            return { url, name };
        },
        // The movie's address, once named, for an awaited address; nothing for any other.
        take(url) {
            const movie = named.get(url);
            named.delete(url);
            return movie;
        },
    };
})();

// The engine reads its module and every movie with fetch(), which cannot reach this page's own
// scheme in this web engine; such requests go over XMLHttpRequest instead.
(() => {
    const ownScheme = location.protocol;
    const nativeFetch = window.fetch.bind(window);

    function headersOf(xhr) {
        const headers = new Headers();
        for (const line of xhr.getAllResponseHeaders().trim().split(/[\r\n]+/)) {
            const colon = line.indexOf(":");
            if (colon > 0)
                headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
        }
        return headers;
    }

    window.fetch = (input, init) => {
        const request = new Request(input, init);
        const awaited = awaitedMovies.take(request.url);
        if (awaited)
            return awaited.then(movieUrl => window.fetch(movieUrl, { signal: request.signal }));
        if (new URL(request.url).protocol !== ownScheme)
            return nativeFetch(request);
        return request.arrayBuffer().then(body => new Promise((resolve, reject) => {
            const xhr = new XMLHttpRequest();
            xhr.open(request.method, request.url);
            xhr.responseType = "arraybuffer";
            request.headers.forEach((value, name) => xhr.setRequestHeader(name, value));
            request.signal.addEventListener("abort", () => xhr.abort());
            xhr.onload = () => {
                const response = new Response(request.method === "HEAD" ? null : xhr.response, {
                    status: xhr.status || 200,
                    statusText: xhr.statusText || "OK",
                    headers: headersOf(xhr),
                });
                // The engine takes the response's address as the movie's own address.
                Object.defineProperty(response, "url", { value: request.url });
                resolve(response);
            };
            xhr.onerror = () => reject(new TypeError("Failed to fetch " + request.url));
            xhr.onabort = () => reject(new DOMException("The request was aborted.", "AbortError"));
            xhr.send(request.method === "GET" || request.method === "HEAD" ? null : body);
        }));
    };
})();

// The engine mixes its sound a buffer at a time, each when the one before has ended, and holds its
// timeline to the sound it has mixed. When the sound output goes (the sound server ends), the web
// engine's audio clock stops with its context still "running": no buffer ends again and the picture
// stands still for good. A running context whose clock stands still for stallMs is taken as silent:
// from then on its buffers end on the page's own clock, one after another, and the movie goes on
// without sound. A context that works is left alone: its buffers end as the web engine ends them.
(() => {
    const stallMs = 750;
    const watchMs = 20;
    // For each context that has played a buffer: its clock as last seen, and once silent, the
    // buffers waiting to end on the page's clock.
    const contexts = new Map();

    function endNext(silent, elapsedMs) {
        silent.clock += elapsedMs;
        while (silent.queue.length && silent.queue[0].endsAt <= silent.clock) {
            const { node, handler } = silent.queue.shift();
            if (handler)
                handler.call(node, new Event("ended"));
        }
    }

    // A buffer of a silent context: its end handler is taken from the node, which never ends.
    function queue(silent, node, handler) {
        const startsAt = silent.queue.length ? silent.queue[silent.queue.length - 1].endsAt : silent.clock;
        silent.queue.push({ node, handler, endsAt: startsAt + node.buffer.duration * 1000 });
    }

    function watch() {
        const now = performance.now();
        for (const [context, seen] of contexts) {
            const elapsedMs = now - seen.at;
            seen.at = now;
            if (context.state === "closed") {
                contexts.delete(context);
            } else if (context.state !== "running") {
                seen.stillMs = 0;
            } else if (seen.silent) {
                endNext(seen.silent, elapsedMs);
            } else if (context.currentTime !== seen.time) {
                seen.time = context.currentTime;
                seen.stillMs = 0;
            } else if ((seen.stillMs += elapsedMs) >= stallMs) {
                seen.silent = { clock: 0, queue: [] };
                for (const node of seen.playing) {
                    queue(seen.silent, node, node.onended);
                    node.onended = null;
                }
                seen.playing.clear();
            }
        }
        if (contexts.size)
            setTimeout(watch, watchMs);
    }

    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...when) {
        let seen = contexts.get(this.context);
        if (!seen) {
            if (!contexts.size)
                setTimeout(watch, watchMs);
            seen = {
                time: this.context.currentTime,
                at: performance.now(),
                stillMs: 0,
                playing: new Set(),
                silent: null,
            };
            contexts.set(this.context, seen);
        }
        if (seen.silent) {
            queue(seen.silent, this, this.onended);
            this.onended = null;
        } else {
            seen.playing.add(this);
            this.addEventListener("ended", () => seen.playing.delete(this));
        }
        return start.apply(this, when);
    };
})();

window.RufflePlayer = { config: { publicPath: new URL("ruffle/", location.href).href, polyfills: false } };

// What the window asks of the page: build a player ahead of its movie, load a movie, play or halt it,
// or show a message in its place. The state is kept here so that a request made while a movie is
// still loading takes effect once it can.
window.zafrelHost = (() => {
    let player = null;
    let ready = false;
    let wantPlaying = false;
    let loaded = false;
    let timedOut = false;
    let panicTitle = null;
    let noResponseTimer = 0;
    let panel = null;
    let texts = null;
    // The player built ahead: the options it was built with and how to name its movie.
    let waiting = null;

    function shadow(id) { return player && player.shadowRoot ? player.shadowRoot.getElementById(id) : null; }

    // The engine's big play button would cover a halted movie; the window has no use for it.
    function hidePlayButton() {
        const button = shadow("play-button");
        if (button)
            button.style.display = "none";
    }

    function apply() {
        hidePlayButton();
        if (!ready)
            return;
        const ruffle = player.ruffle();
        if (wantPlaying) {
            ruffle.resume();
            player.focus();
        } else if (loaded) {
            ruffle.suspend();
        }
        hidePlayButton();
    }

    function removePlayer() {
        clearTimeout(noResponseTimer);
        if (player)
            player.remove();
        player = null;
        ready = false;
        waiting = null;
    }

    // Our words in the player's place. The engine's own error panel goes with its player: it
    // speaks of the engine and links to the engine's web sites.
    function showMessage(text) {
        removePlayer();
        if (!panel) {
            panel = document.createElement("div");
            panel.id = "message";
            document.body.appendChild(panel);
        }
        panel.textContent = text;
    }

    // Options told apart by all but the movie's address.
    function optionsKey(options) {
        const { url, ...others } = options;
        return JSON.stringify(others);
    }

    // A new player for the movie at url; the engine builds it at once, whether the movie is there yet or not.
    function startPlayer(options, url, autoplay) {
        removePlayer();
        if (panel)
            panel.remove();
        panel = null;
        loaded = timedOut = false;
        panicTitle = null;
        const current = player = window.RufflePlayer.newest().createPlayer();
        document.body.appendChild(current);
        hidePlayButton();
        // A player halts once its movie is there, before the movie's first frame: until then its sound
        // keeps running, so that the movie's sound starts with its first frame rather than after the
        // sound output has been started again.
        current.addEventListener("loadedmetadata", () => {
            loaded = true;
            clearTimeout(noResponseTimer);
            if (current === player)
                apply();
        });
        const panicWatch = new MutationObserver(() => {
            const panic = shadow("panic");
            if (current !== player || !panic)
                return;
            panicWatch.disconnect();
            // A player that fails before its movie is named gives way to a new one for the movie.
            if (waiting) {
                removePlayer();
                return;
            }
            const title = shadow("panic-title");
            panicTitle = title ? title.textContent : "";
            showMessage(texts.damaged);
        });
        panicWatch.observe(current.shadowRoot, { childList: true, subtree: true });
        current.ruffle().load({ ...options, url, autoplay }).then(() => {
            if (current !== player)
                return;
            ready = true;
            apply();
        }, () => {});
    }

    return {
        // Builds the player for these options now, so that a movie loaded with the same options later
        // only has to arrive. It has seen no movie, and takes only the one named next.
        prepare(options) {
            if (waiting && waiting.key === optionsKey(options))
                return;
            const awaited = awaitedMovies.add();
            startPlayer(options, awaited.url, "on");
            waiting = { key: optionsKey(options), name: awaited.name };
        },
        // texts: notResponding, when no movie shows within timeoutMs; damaged, when the engine gives up on it.
        load(options, movieTexts, timeoutMs) {
            texts = movieTexts;
            if (waiting && waiting.key === optionsKey(options)) {
                waiting.name(options.url);
                waiting = null;
            } else {
                startPlayer(options, options.url, wantPlaying ? "on" : "off");
            }
            const current = player;
            noResponseTimer = setTimeout(() => {
                if (current === player && !loaded) {
                    timedOut = true;
                    showMessage(texts.notResponding);
                }
            }, timeoutMs);
        },
        showMessage,
        setPlaying(playing) {
            wantPlaying = playing;
            apply();
        },
        state() {
            return {
                language: navigator.language,
                playing: ready && player.ruffle().isPlaying,
                loaded,
                timedOut,
                panic: panicTitle,
                message: panel ? panel.textContent : null,
                metadata: ready ? player.ruffle().metadata : null,
            };
        },
    };
})();
