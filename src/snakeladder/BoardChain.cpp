#include "snakeladder/BoardChain.h"

#include <algorithm>
#include <cmath>

#include "snakeladder/BoardRules.h"

namespace snakeladder {

namespace {

constexpr int kStates = kFinish + 1;
constexpr double kMassLeft = 1e-12;
constexpr int kMaxThrows = 100000;  // a guard only: the mass left halves every few dozen throws

}  // namespace

int MoveEnd(int from, int result) {
    return JumpDestination(std::min(from + result, kFinish));
}

ThrowsToFinish SolveThrowsToFinish(int start) {
    ThrowsToFinish out;
    if (start < 0 || start > kFinish) return out;

    // E[s] = 1 + 1/6 * sum over the faces of E[end of s and the face], E[finish] = 0:
    // one row per state below the finish, solved by Gaussian elimination with
    // partial pivoting (the system is small and diagonally dominant enough).
    constexpr int n = kFinish;
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (int s = 0; s < n; ++s) {
        a[s][s] += 1.0;
        a[s][n] = 1.0;
        for (int face = 1; face <= kDieFaces; ++face) {
            const int end = MoveEnd(s, face);
            if (end != kFinish) a[s][end] -= 1.0 / kDieFaces;
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        std::swap(a[col], a[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            const double f = a[r][col] / a[col][col];
            for (int c = col; c <= n; ++c) a[r][c] -= f * a[col][c];
        }
    }
    out.mean = start == kFinish ? 0.0 : a[start][n] / a[start][start];

    // The distribution, one throw at a time: mass reaching the finish with
    // throw k is the probability of needing exactly k throws.
    std::vector<double> mass(kStates, 0.0), next(kStates, 0.0);
    mass[static_cast<size_t>(start)] = 1.0;
    double left = start == kFinish ? 0.0 : 1.0, cumulative = 0.0, second = 0.0;
    out.probability.push_back(start == kFinish ? 1.0 : 0.0);
    for (int k = 1; left > kMassLeft && k < kMaxThrows; ++k) {
        std::fill(next.begin(), next.end(), 0.0);
        for (int s = 0; s < kFinish; ++s) {
            if (mass[static_cast<size_t>(s)] == 0.0) continue;
            for (int face = 1; face <= kDieFaces; ++face)
                next[static_cast<size_t>(MoveEnd(s, face))] += mass[static_cast<size_t>(s)] / kDieFaces;
        }
        const double finished = next[kFinish];
        next[kFinish] = 0.0;
        std::swap(mass, next);
        out.probability.push_back(finished);
        left -= finished;
        second += finished * k * k;
        if (out.median == 0 && cumulative + finished >= 0.5) out.median = k;
        cumulative += finished;
    }
    out.variance = second - out.mean * out.mean;
    return out;
}

WinnerLaw SolveWinner(int players) {
    WinnerLaw out;
    if (!IsPlayableCount(players)) return out;

    // One token, turn by turn: finish[u] is the chance it finishes in its u-th
    // turn, finishThrows[u] the same weighted by the throws it needed. Within a
    // turn a six throws again; any other result, or the finish, ends the turn.
    std::vector<double> finish{0.0}, finishThrows{0.0};
    // At a turn's start: the chance of standing on each square, and that chance
    // times the throws made so far.
    std::vector<double> mass(kStates, 0.0), weight(kStates, 0.0);
    mass[0] = 1.0;
    double left = 1.0;
    for (int turn = 1; left > kMassLeft && turn < kMaxThrows; ++turn) {
        std::vector<double> throwing = mass, throwingWeight = weight;
        std::fill(mass.begin(), mass.end(), 0.0);
        std::fill(weight.begin(), weight.end(), 0.0);
        double done = 0, doneWeight = 0, stillThrowing = 1;
        // Each pass is one more throw of the same turn; only sixes carry mass
        // into the next pass, so it shrinks sixfold each time.
        while (stillThrowing > kMassLeft * kMassLeft) {
            std::vector<double> again(kStates, 0.0), againWeight(kStates, 0.0);
            stillThrowing = 0;
            for (int s = 0; s < kFinish; ++s) {
                const double m = throwing[static_cast<size_t>(s)];
                if (m == 0.0) continue;
                const double w = throwingWeight[static_cast<size_t>(s)] + m;  // this throw counted
                for (int face = 1; face <= kDieFaces; ++face) {
                    const auto end = static_cast<size_t>(MoveEnd(s, face));
                    if (end == kFinish) {
                        done += m / kDieFaces;
                        doneWeight += w / kDieFaces;
                    } else if (face == kExtraThrowResult) {
                        again[end] += m / kDieFaces;
                        againWeight[end] += w / kDieFaces;
                        stillThrowing += m / kDieFaces;
                    } else {
                        mass[end] += m / kDieFaces;
                        weight[end] += w / kDieFaces;
                    }
                }
            }
            std::swap(throwing, again);
            std::swap(throwingWeight, againWeight);
        }
        finish.push_back(done);
        finishThrows.push_back(doneWeight);
        left -= done;
    }

    // Player i (0-based) wins in turn u when its token finishes then, the i
    // players before it have not finished within u turns and the ones after it
    // not within u - 1.
    out.winShare.assign(static_cast<size_t>(players), 0.0);
    double before = 0;  // the chance a token finished within u - 1 turns
    for (size_t u = 1; u < finish.size(); ++u) {
        const double notBefore = std::max(0.0, 1 - before), notByNow = std::max(0.0, 1 - before - finish[u]);
        for (int i = 0; i < players; ++i) {
            const double others = std::pow(notByNow, i) * std::pow(notBefore, players - 1 - i);
            out.winShare[static_cast<size_t>(i)] += finish[u] * others;
            out.winnerThrowsMean += finishThrows[u] * others;
        }
        before += finish[u];
    }
    return out;
}

}  // namespace snakeladder
