/// The matrix decompositions that the toolkit needs, on real matrices in double precision.
/// They are slow to compile, so each is instantiated once, in a source file of its own.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// matrix = left · diag(values) · rightᵀ, with the values descending.
struct SingularValueDecomposition {
    Eigen::MatrixXd left;
    Eigen::VectorXd values;
    Eigen::MatrixXd right;
};

SingularValueDecomposition singularValueDecomposition(const Eigen::MatrixXd& matrix);

/// The shortest x that brings matrix · x closest to `target`.
Eigen::VectorXd solveLeastSquares(const Eigen::MatrixXd& matrix, const Eigen::VectorXd& target);

/// Real ones have an imaginary part of exactly 0, the others come in exact conjugate pairs.
/// Empty if the iteration does not converge.
Eigen::VectorXcd eigenvalues(const Eigen::MatrixXd& matrix);

} // namespace ZelvoWmxEigen::wmxEigen
