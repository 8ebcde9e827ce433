/*
 * Measures how strongly one tone sounds in a stretch of 16-bit stereo, so that decoder tests can
 * check levels.
 */
#pragma once

#include <QtGlobal>

#include <cmath>
#include <numbers>
#include <vector>

// The amplitude of one frequency in one channel of interleaved stereo, by the Goertzel algorithm.
inline double toneAmplitude(const std::vector<qint16> &stereo, int channel, double frequency, int rate,
                            qsizetype firstFrame, qsizetype frameCount)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (qsizetype i = firstFrame; i < firstFrame + frameCount; ++i) {
        const double current = stereo[size_t(i * 2 + channel)] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of peak A over N frames gives a root near A * N / 2, so this returns about A.
    // Rounding may push the power just below zero, which max() catches.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(frameCount);
}
