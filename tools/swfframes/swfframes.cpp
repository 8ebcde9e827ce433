/*
 * Takes the tool from its arguments to its exit code: the command line and the files are checked,
 * one FrameJob is filled, and an engine renders it. Every check that fails prints one line to
 * `err` and returns BadUsage before any rendering starts. With the engine left to auto, a movie
 * the native engine refuses gets a second pass with Ruffle. The trace is gathered in a string and
 * reaches `out` only after the last pass, behind the problems on `err`.
 */
#include "tools/swfframes/swfframes.h"

#include "playback/movie.h"
#include "tools/swfframes/framerenderer.h"
#include "tools/swfframes/inputscript.h"
#include "tools/swfframes/options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <utility>

namespace swfframes {

namespace {

// The engine the player would choose: ours when it plays all of the movie.
Engine chosenEngine(Engine requested, const FrameJob &job)
{
    // An engine named on the command line is taken without loading the movie. Auto tries a load
    // from the bytes already in the job, so the job's movie and path must be filled in before this
    // is called.
    if (requested != Engine::Auto)
        return requested;
    return playback::Movie::load(job.movie, QFileInfo(job.moviePath).absolutePath()).movie ? Engine::Native
                                                                                           : Engine::Ruffle;
}

// Auto has to be resolved by chosenEngine() first: here anything but Native yields Ruffle.
std::unique_ptr<FrameRenderer> rendererFor(Engine engine)
{
    if (engine == Engine::Native)
        return std::make_unique<NativeFrameRenderer>();
    return std::make_unique<RuffleFrameRenderer>();
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const ParsedOptions parsed = parseOptions(arguments);
    // The error is looked at before the help flag, so an invalid command line that also asks for
    // help gets the error.
    if (!parsed.error.isEmpty()) {
        err << "swfframes: " << parsed.error << Qt::endl;
        return BadUsage;
    }
    const Options &options = parsed.options;
    if (options.help) {
        out << usage << '\n' << helpText() << Qt::flush;
        return Rendered;
    }
    QFile file(options.moviePath);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "swfframes: cannot read " << quoted(options.moviePath) << ": " << file.errorString() << Qt::endl;
        return BadUsage;
    }
    // mkpath() also succeeds when the directory is already there. It runs before the Ruffle-only
    // and input checks, so the directory may exist after a command line that those turn down.
    if (!QDir().mkpath(options.outDir)) {
        err << "swfframes: cannot create " << quoted(options.outDir) << Qt::endl;
        return BadUsage;
    }

    FrameJob job;
    job.moviePath = QFileInfo(options.moviePath).absoluteFilePath();
    job.movie = file.readAll();
    job.size = options.size;
    job.quality = options.quality;
    job.frames = options.frames;
    // unique() drops only equal neighbours, hence the sort before it: frames 5 1 5 become 1 5.
    std::sort(job.frames.begin(), job.frames.end());
    job.frames.erase(std::unique(job.frames.begin(), job.frames.end()), job.frames.end());
    job.outDir = options.outDir;
    job.logFetch = options.logFetch;
    job.webgl = options.webgl;
    job.fileAddress = options.fileAddress;
    job.playerVersion = options.playerVersion;
    // clang-format off
    const std::pair<bool, const char *> ruffleOnly[] = {
        {options.logFetch,    "--log-fetch needs --engine ruffle: the native engine does not log its fetches"},
        {options.webgl,       "--webgl needs --engine ruffle: it chooses Ruffle's renderer"},
        {options.fileAddress, "--file-address needs --engine ruffle: the native engine plays the file where it is"},
        {options.playerVersion > 0, "--player-version needs --engine ruffle: the native engine plays as its own"},
    };
    // clang-format on
    for (const auto &[given, complaint] : ruffleOnly) {
        // This tests the engine asked for, not the one chosen, so auto is turned down as well,
        // even for a movie that would end up with Ruffle.
        if (given && options.engine != Engine::Ruffle) {
            err << "swfframes: " << complaint << Qt::endl;
            return BadUsage;
        }
    }
    if (!options.inputPath.isEmpty()) {
        QFile inputFile(options.inputPath);
        if (!inputFile.open(QIODevice::ReadOnly)) {
            err << "swfframes: cannot read " << quoted(options.inputPath) << ": " << inputFile.errorString()
                << Qt::endl;
            return BadUsage;
        }
        ParsedInput input = parseInputScript(inputFile.readAll());
        if (!input.error.isEmpty()) {
            err << "swfframes: " << quoted(options.inputPath) << ": " << input.error << Qt::endl;
            return BadUsage;
        }
        job.input = std::move(input.script);
    }

    // As the player does, auto hands a movie the native engine fails on halfway to Ruffle.
    Engine engine = chosenEngine(options.engine, job);
    QString traceText;
    QStringList problems;
    RenderOutcome outcome = RenderOutcome::Refused;
    // Runs at most twice: a second pass needs auto, a refusal and the native engine, and the
    // engine is Ruffle from then on.
    for (;;) {
        const std::unique_ptr<FrameRenderer> renderer = rendererFor(engine);
        // Emptied for each pass, so what a refused native attempt traced or complained about is
        // not mixed with Ruffle's output.
        traceText.clear();
        problems.clear();
        QTextStream trace(&traceText);
        outcome = renderer->render(job, trace, problems);
        if (outcome != RenderOutcome::Refused || options.engine != Engine::Auto || engine != Engine::Native)
            break;
        engine = Engine::Ruffle;
    }
    // Problems are printed whatever the outcome, so a run that returns Rendered may still have
    // written lines to `err`.
    for (const QString &problem : problems)
        err << "swfframes: " << problem << Qt::endl;
    if (options.trace)
        out << traceText << Qt::flush;
    switch (outcome) {
    case RenderOutcome::Written:
        return Rendered;
    case RenderOutcome::Refused:
        return EngineRefused;
    // A failed write shares exit code 2 with a bad command line; code 1 is kept for an engine's
    // refusal.
    case RenderOutcome::WriteFailed:
        break;
    }
    return BadUsage;
}

} // namespace swfframes
