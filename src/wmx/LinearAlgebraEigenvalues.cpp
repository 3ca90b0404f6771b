/*
 * Computes eigenvalues alone, as the solver is told to leave out the eigenvectors, and checks
 * convergence before reading them.
 */
#include "wmx/LinearAlgebra.h"

#include <Eigen/Eigenvalues>

namespace ZelvoWmxEigen::wmxEigen {

Eigen::VectorXcd eigenvalues(const Eigen::MatrixXd& matrix) {
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(matrix, false);
    if (solver.info() != Eigen::Success)
        return {};
    return solver.eigenvalues();
}

} // namespace ZelvoWmxEigen::wmxEigen
