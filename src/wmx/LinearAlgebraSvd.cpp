/*
 * Factors a matrix by divide and conquer, then either hands out the factors or solves least
 * squares with them.
 */
#include "wmx/LinearAlgebra.h"

#include <Eigen/SVD>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Svd = Eigen::BDCSVD<Eigen::MatrixXd>;
// Thin factors hold min(rows, columns) singular vectors, enough for both uses.
constexpr unsigned kThinFactors = Eigen::ComputeThinU | Eigen::ComputeThinV;

} // namespace

SingularValueDecomposition singularValueDecomposition(const Eigen::MatrixXd& matrix) {
    const Svd svd(matrix, kThinFactors);
    return {svd.matrixU(), svd.singularValues(), svd.matrixV()};
}

Eigen::VectorXd solveLeastSquares(const Eigen::MatrixXd& matrix, const Eigen::VectorXd& target) {
    return Svd(matrix, kThinFactors).solve(target);
}

} // namespace ZelvoWmxEigen::wmxEigen
