;;; qpls_test_kit.el --- checks and bounded waits for the Emacs qpls tests

(defvar qpl-test-failures 0)

(defun qpl-test-check (ok what)
  "Print WHAT as ok or FAILED by OK, and count a failure."
  (princ (format "%s: %s\n" (if ok "ok" "FAILED") what))
  (unless ok (setq qpl-test-failures (1+ qpl-test-failures))))

(defun qpl-test-await (condition)
  "Take in the server's messages until CONDITION holds, for 30 seconds at most."
  (let ((deadline (+ (float-time) 30)))
    (while (and (not (funcall condition)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (funcall condition)))

(defun qpl-test-finish ()
  "End Emacs with status 0 when every check held, 1 otherwise."
  (kill-emacs (if (= qpl-test-failures 0) 0 1)))
